#pragma once
// A platform service.
