// The window renderer: one complete window of the desktop look on the active graphics page.
#pragma once

namespace zepha {

int gwindow(int x1, int y1, int x2, int y2, int col, const char* title);

}  // namespace zepha
