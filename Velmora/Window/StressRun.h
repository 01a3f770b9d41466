#pragma once

namespace velmora::StressRun {

// The --stress N run: N cycles of opening a picture, starting a job of a
// changing purpose and cancelling it at a changing moment (or letting it
// finish), through the main window offscreen. Reports the working folders
// and child processes left afterwards and how much the memory grew after
// the first cycle; true when nothing was left behind.
bool run(int cycles);

}  // namespace velmora::StressRun
