#pragma once

class mdiMother;

// A test hook for the test that drives the real program on a display: when
// the environment variable QW_REPORT_WINDOWS is set, the main window writes
// to standard output, as it closes, where its windows and their grids were
// on the screen. Without the variable nothing is written.
namespace windowreport {

inline constexpr char kVariable[] = "QW_REPORT_WINDOWS";

// Lines, fields separated by tabs, rectangles as x,y,width,height in screen
// pixels:
//   main   <title>  <rect>
//   child  <class>  <title>  <rect>
//   grid   <class>  <child title>  <visible rect>  <rows>  <columns>
// A grid's visible rect is the part of its cells the user can see (empty
// when none is).
void InstallIfAsked(mdiMother &window);

} // namespace windowreport
