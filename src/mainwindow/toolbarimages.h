#pragma once

#include <QIcon>
#include <QString>

// The images of the window's commands. Decoding them is a good part of the start-up, so they are
// decoded on a worker thread while the window builds its menus, tool bars and docks, and each
// command takes its image from there.
namespace ToolBarImages {

// Starts decoding every image under :/images, after loading Qt's image plugins; later calls do
// nothing.
void preload();

// The icon of one of those images (its 64 x 64 pixels), waiting for the decoding if needed; an
// icon read from the file itself for any other resource.
QIcon icon(const QString &resource);

} // namespace ToolBarImages
