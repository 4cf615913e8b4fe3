#pragma once
// The library's load-time units, in one explicit order. Each unit sets up its tables when the
// library loads and releases them, in reverse order, when it unloads.
namespace kevra::core {

// Runs every unit's initialisation in order; a second call does nothing.
void initializeLoadUnits();
// Runs the finalisations of the initialised units in reverse order; a second call does nothing.
void finalizeLoadUnits();

}  // namespace kevra::core
