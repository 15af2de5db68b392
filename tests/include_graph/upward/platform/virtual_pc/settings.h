#pragma once
// The virtual PC's top.
