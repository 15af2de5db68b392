#pragma once
// The host's text screen as the unit tests read it back: cells by their
// 1-based column and row.
#include <cstdint>
#include <string>

uint16_t CellAt(int column, int row);
uint8_t CharAt(int column, int row);
uint8_t AttrAt(int column, int row);
// The 80 characters of a row, trailing blanks kept.
std::string RowText(int row);
// The same without its trailing blanks.
std::string TrimmedRowText(int row);
