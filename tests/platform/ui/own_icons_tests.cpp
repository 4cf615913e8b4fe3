// Icons whose renders the module takes back from Qt's pixmap cache.
#include "platform/ui/own_icons.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QToolButton>
#include <gtest/gtest.h>

using kevra::ui::ownIcon;
using kevra::ui::ownIconRendersInCache;

namespace {

QPixmap square(int size, QColor color) {
  QPixmap pm(size, size);
  pm.fill(color);
  return pm;
}

TEST(OwnIcons, DrawTheSourcesPicturesAndTakeTheirRendersOutOfTheCacheAsTheyGo) {
  QIcon source;
  // The colours tell which source picture a render came from: red is the 16 px one, blue the 32 px
  // one.
  source.addPixmap(square(16, Qt::red));
  source.addPixmap(square(32, Qt::blue));
  {
    QToolButton button;
    button.setIcon(ownIcon(source));
    button.setIconSize(QSize(24, 24));
    button.show();
    (void)button.grab();
    const QIcon icon = button.icon();
    // The picture that covers the size asked for, scaled down; the disabled one generated.
    EXPECT_EQ(icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8), QColor(Qt::red));
    // There is no 24 px picture and 16 is too small, so the blue 32 px one is used.
    EXPECT_EQ(icon.pixmap(QSize(24, 24)).toImage().pixelColor(12, 12), QColor(Qt::blue));
    // The largest picture is 32 px, and a request for 64 is not scaled up.
    EXPECT_EQ(icon.actualSize(QSize(64, 64)), QSize(32, 32));
    EXPECT_NE(icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage().pixelColor(8, 8), QColor(Qt::red));
    // At least the 16 px, the 24 px and the disabled render; painting the button may add others,
    // so the check is no exact count.
    EXPECT_GE(ownIconRendersInCache(), 3);
  }
  // The button and the local copy of the icon ended with the block. Their renders must be gone
  // although the source icon is still alive.
  EXPECT_EQ(ownIconRendersInCache(), 0);
}

TEST(OwnIcons, WhatIsLeftGoesWithTheRelease) {
  const QIcon icon = ownIcon(QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton));
  ASSERT_FALSE(icon.isNull());
  EXPECT_FALSE(icon.pixmap(QSize(16, 16)).isNull());
  EXPECT_FALSE(icon.pixmap(QSize(32, 32), QIcon::Disabled).isNull());
  // One render for each size and mode asked for: 16 px normal and 32 px disabled.
  EXPECT_EQ(ownIconRendersInCache(), 2);
  kevra::ui::releaseOwnIconRenders();
  EXPECT_EQ(ownIconRendersInCache(), 0);
  // The icon renders again, anew.
  EXPECT_FALSE(icon.pixmap(QSize(16, 16)).isNull());
  EXPECT_EQ(ownIconRendersInCache(), 1);
  kevra::ui::releaseOwnIconRenders();
}

TEST(OwnIcons, AnIconOfAnotherEngineComesBackAsItIs) {
  EXPECT_TRUE(ownIcon(QIcon()).isNull());
  const QIcon theme = QIcon::fromTheme(QStringLiteral("kevra-no-such-icon"));
  // Equal keys show that the very same icon came back, not a wrapper around it.
  EXPECT_EQ(ownIcon(theme).cacheKey(), theme.cacheKey());
}

}  // namespace
