// launcher_pictures.h: the main window's background picture and the
// launcher's icon, drawn in code so the program carries no image files.
// Invariants: both are pure functions of their size; the background leaves
// its upper-left area calm enough for the product name written over it in
// white.
#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>

namespace launcher::ui {

QImage backgroundPicture(const QSize& size);
QIcon launcherIcon();

}  // namespace launcher::ui
