#pragma once
// Icons of this module's windows whose renders it can take back. Qt's own icon engine keeps
// every size and state it renders in the process-wide pixmap cache under a key of its own that
// only Qt knows, made anew for each icon built; a module that comes and goes (the plug-in) would
// leave those behind at each load. An icon passed through ownIcon() renders from the pixmaps it
// was given, and puts its renders into the cache under keys this module keeps: they leave the
// cache with the icon, and whatever is still there goes with releaseOwnIconRenders().
#include <QIcon>
#include <QStyle>

class QWidget;

namespace kevra::ui {

// The same pictures as `source` (its pixmaps, read as they are, nothing rendered through Qt's
// cache), drawn by this module's engine. An icon whose pictures cannot be read that way (a theme
// icon, which Qt keeps by name, not per icon) comes back unchanged.
QIcon ownIcon(const QIcon& source);
// ownIcon() of the standard icon `which` of `widget`'s style.
QIcon ownStandardIcon(const QWidget* widget, QStyle::StandardPixmap which);

// Takes every render of the module's icons out of Qt's pixmap cache.
void releaseOwnIconRenders();
// How many renders of the module's icons the pixmap cache holds now.
int ownIconRendersInCache();

}  // namespace kevra::ui
