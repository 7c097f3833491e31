// The SDL framework's part of the way out (the sound layer's is soundClose).
#pragma once

// Leaves full screen and destroys the renderer and the window, if any.
void closeDisplay();
