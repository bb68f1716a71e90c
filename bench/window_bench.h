// What the benchmarks of the windows share: the application around them and
// the event loop they run while they measure. Built for Linux and Windows.
#pragma once

#include <chrono>
#include <functional>

namespace plim::bench {

// Starts the library with the command line, under the program's own names
// (so that the windows read and write the program's settings), runs
// `measure` as soon as the event loop runs and ends with the status it
// gives; 1 when the library cannot start. The options are the benchmark's
// own: the library reads none of them.
int RunWindowBench(int argc, char** argv, std::function<int()> measure);

// Runs the event loop until `finished` gives true, looking at it as soon as
// the loop runs and then every `every`: often enough for the figures,
// seldom enough that looking costs the window under measurement next to
// nothing.
void RunEventLoopUntil(const std::function<bool()>& finished, std::chrono::milliseconds every);

// Runs the event loop for `duration`.
void Pause(std::chrono::milliseconds duration);

}  // namespace plim::bench
