#pragma once

#include "kit/support/SupportDefs.h"

#include <string>

// The fatal-error file of each run is its own: the name the runner was
// given, hidden, with the process's id and the run's number,
// "povrayfatal.txt" becoming ".povrayfatal-<process>-<number>.txt". The
// process id and the number keep every run's file apart from every
// other's, of this copy of the program and of any other in the same
// folder; the dot hides it for the short while it is there. Each POV-Ray of
// a pool has one of its own, the run's with its number added
// (FramePool::ProcessFatalLeaf).
//
// A run's summoner removes its file when POV-Ray has ended. One that does
// not see that end leaves the file behind: a render kept running when the
// program quit, a program that was killed. Such files are taken away later,
// once nothing can still write them.
namespace RunLeftovers {

// The file name of run number of this process, made from the given name.
std::string FatalLeafOfRun(const std::string& givenLeaf, uint32 number);

// Removes from the folder every fatal-error file of a run (or of a POV-Ray
// of its pool), made from the given name, whose process is no longer there
// and which no process has open for writing (a POV-Ray of that run may
// still be rendering).
void RemoveEnded(const std::string& folder, const std::string& givenLeaf);

}
