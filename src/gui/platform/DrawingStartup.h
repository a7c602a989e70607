#pragma once

// Makes the fonts that text is drawn with and the program's built-in images
// available. Called once at start-up, after the application object exists.
void DrawingStartup();
