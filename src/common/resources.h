#pragma once

// Makes the program's embedded files (defaults, templates, icons) reachable under ":/". The
// resources live in a static library, whose initialiser the linker drops unless it is referenced.
void orvixInitResources();
