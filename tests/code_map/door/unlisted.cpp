// Refused: a source file without its line in the map.
