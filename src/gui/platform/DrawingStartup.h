#pragma once

// Makes the fonts that text is drawn with available. Called once at start-up,
// after the application object exists.
void DrawingStartup();
