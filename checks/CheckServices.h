// What the design checks install into the program at start-up (and tests
// into their fixtures): every new chip's resource meter, the design-rule
// block of the circuit file with the id translation of a load's issue list,
// and the sheet's design-rule markers and tooltip lines.
#pragma once

// Idempotent; chips made before the call keep going without a meter.
void InstallDesignChecks();
// Takes the meters, the block and the markers out again (tests).
void UninstallDesignChecks();
