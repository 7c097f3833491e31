// The SDL platform's overlay: one Overlay on SDL's millisecond clock, the
// calls of platform/overlay.h, and the panel the presenter blends onto the
// picture.
#pragma once
#include <cstdint>
#include <string>

#include "platform/common/overlay.h"

// The overlay's state, for the framework (pause) and the screenshot key.
Overlay& sdlOverlay();
int64_t overlayClockMs();
void noteOnOverlay(OverlayNoteKind kind, const std::string& text);

// The panel for a picture of this size as it stands now (empty when there
// is nothing to show); *revision changes whenever its pixels do.
const OverlayImage& overlayPanel(int32_t pictureWidth, int32_t pictureHeight, uint64_t* revision);

// When the panel next changes by itself (a note running out), in
// overlayClockMs, or -1.
int64_t overlayNextChangeMs();
