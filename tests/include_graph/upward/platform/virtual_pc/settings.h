#pragma once
// The host's top.
