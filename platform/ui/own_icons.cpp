/*
 * Rebuilds a QIcon around an engine whose cached renders can be found again and withdrawn.
 * ownIcon() writes the source icon to a stream, reads its pictures back and hands them to the
 * engine. On request the engine picks a picture, scales it down or adapts it to the mode, and
 * stores the result in QPixmapCache. Each key is held both by the engine, which removes its own
 * renders when destroyed, and in a module-wide list, which releaseOwnIconRenders() empties. An
 * icon used after that release renders again and puts new keys in the list.
 */
#include "platform/ui/own_icons.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace kevra::ui {
namespace {

// Every render of the module's icons in Qt's cache, by the key the cache gave it, so that the
// module can take them all out. Touched on the QApplication's thread only (the cache answers
// nowhere else).
std::vector<QPixmapCache::Key>& renderKeys() {
  static std::vector<QPixmapCache::Key> keys;
  return keys;
}

// The key may be missing already: an engine that outlives releaseOwnIconRenders() still holds its
// keys, and the list then stays as it is.
void forgetRender(const QPixmapCache::Key& key) {
  auto& keys = renderKeys();
  for (auto it = keys.begin(); it != keys.end(); ++it)
    if (*it == key) {
      keys.erase(it);
      return;
    }
}

struct Picture {
  QPixmap pixmap;
  QIcon::Mode mode;
  QIcon::State state;
};

class OwnIconEngine final : public QIconEngine {
 public:
  explicit OwnIconEngine(std::vector<Picture> pictures) : pictures_(std::move(pictures)) {}
  // The copy takes the pictures but not renders_: with shared keys, destroying one engine would
  // take the other's renders out of the cache.
  OwnIconEngine(const OwnIconEngine& other) : QIconEngine(other), pictures_(other.pictures_) {}
  ~OwnIconEngine() override {
    for (auto& [what, key] : renders_) {
      QPixmapCache::remove(key);
      forgetRender(key);
    }
  }

  QIconEngine* clone() const override { return new OwnIconEngine(*this); }
  QString key() const override { return QStringLiteral("kevra::ui::OwnIconEngine"); }
  bool isNull() override { return pictures_.empty(); }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // Asks in device pixels: a 16x16 rectangle at ratio 2 requests 32x32.
    const QPixmap pm = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
    painter->drawPixmap(rect, pm);
  }

  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const Picture* best = bestFor(size, mode, state);
    if (!best) return {};
    QSize actual = best->pixmap.size();
    // Only ever shrinks: a 48x32 picture asked for at 24x24 gives 24x16, while a 32x32 one asked
    // for at 64x64 stays 32x32.
    if (actual.width() > size.width() || actual.height() > size.height()) actual.scale(size, Qt::KeepAspectRatio);
    return actual;
  }

  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    for (const Picture& p : pictures_)
      if (p.mode == mode && p.state == state) sizes << p.pixmap.size();
    return sizes;
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const Picture* best = bestFor(size, mode, state);
    if (!best) return {};
    const QSize actual = actualSize(size, mode, state);
    // Keyed by the resulting size, so requests for 40x40 and 64x64 met by a lone 32x32 picture
    // share one render.
    const auto what = std::make_tuple(actual.width(), actual.height(), int(mode), int(state));
    QPixmap pm;
    if (auto found = renders_.find(what); found != renders_.end()) {
      if (QPixmapCache::find(found->second, &pm)) return pm;
      // The cache may drop entries to make room; the dead key must leave both records before the
      // new render is entered, since emplace() would not replace it.
      forgetRender(found->second);
      renders_.erase(found);
    }
    pm = best->pixmap;
    if (pm.size() != actual) pm = pm.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The style derives the look, such as disabled, only when a picture of another mode stands in;
    // one supplied for the mode is used as it is.
    if (best->mode != mode && mode != QIcon::Normal) {
      if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QStyleOption option;
        option.palette = QApplication::palette();
        const QPixmap generated = app->style()->generatedIconPixmap(mode, pm, &option);
        if (!generated.isNull()) pm = generated;
      }
    }
    const QPixmapCache::Key key = QPixmapCache::insert(pm);
    // An invalid key means the cache did not take the pixmap: it is still returned, but nothing is
    // recorded.
    if (key.isValid()) {
      renders_.emplace(what, key);
      renderKeys().push_back(key);
    }
    return pm;
  }

 private:
  // The picture of the mode and state asked for (else of the normal mode, else any) whose size
  // is the smallest that covers `size`, or the largest where none does.
  const Picture* bestFor(const QSize& size, QIcon::Mode mode, QIcon::State state) const {
    // For a disabled icon that is on, the order is disabled/on, normal/on, normal/off.
    for (const auto& wanted : {std::make_pair(mode, state), std::make_pair(QIcon::Normal, state),
                               std::make_pair(QIcon::Normal, state == QIcon::On ? QIcon::Off : QIcon::On)}) {
      const Picture* best = nullptr;
      for (const Picture& p : pictures_) {
        if (p.mode != wanted.first || p.state != wanted.second) continue;
        if (!best) {
          best = &p;
          continue;
        }
        const bool covers = p.pixmap.width() >= size.width() && p.pixmap.height() >= size.height();
        const bool bestCovers = best->pixmap.width() >= size.width() && best->pixmap.height() >= size.height();
        const qint64 area = qint64(p.pixmap.width()) * p.pixmap.height();
        const qint64 bestArea = qint64(best->pixmap.width()) * best->pixmap.height();
        // With widths 16, 32 and 48 in square pictures, a request for 24 ends at 32, and one for
        // 64 at 48.
        if ((covers && (!bestCovers || area < bestArea)) || (!covers && !bestCovers && area > bestArea)) best = &p;
      }
      if (best) return best;
    }
    return pictures_.empty() ? nullptr : &pictures_.front();
  }

  std::vector<Picture> pictures_;
  std::map<std::tuple<int, int, int, int>, QPixmapCache::Key> renders_;
};

// The pictures of an icon of Qt's pixmap engine, as its stream form holds them: the engine's
// name, then each entry's pixmap, file name, size, mode and state. Writing the stream reads the
// pictures without rendering any.
std::vector<Picture> picturesOf(const QIcon& icon) {
  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << icon;
  }
  QDataStream in(bytes);
  QString engine;
  in >> engine;
  std::vector<Picture> pictures;
  // The layout read below belongs to this engine alone; for another one the empty result makes
  // ownIcon() return its source.
  if (engine != QLatin1String("QPixmapIconEngine")) return pictures;
  qint32 count = 0;
  in >> count;
  for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    QPixmap pm;
    QString fileName;
    QSize size;
    quint32 mode = 0;
    quint32 state = 0;
    in >> pm >> fileName >> size >> mode >> state;
    // A broken entry discards the pictures read so far, so that no icon is built from part of its
    // source.
    if (in.status() != QDataStream::Ok) return {};
    if (!pm.isNull()) pictures.push_back({pm, QIcon::Mode(mode), QIcon::State(state)});
  }
  return pictures;
}

}  // namespace

QIcon ownIcon(const QIcon& source) {
  if (source.isNull()) return source;
  std::vector<Picture> pictures = picturesOf(source);
  if (pictures.empty()) return source;
  return QIcon(new OwnIconEngine(std::move(pictures)));
}

QIcon ownStandardIcon(const QWidget* widget, QStyle::StandardPixmap which) {
  return ownIcon(widget->style()->standardIcon(which, nullptr, widget));
}

void releaseOwnIconRenders() {
  auto& keys = renderKeys();
  // Without an application object the cache is left alone and only the list is emptied.
  if (QCoreApplication::instance())
    for (const QPixmapCache::Key& key : keys) QPixmapCache::remove(key);
  keys.clear();
}

int ownIconRendersInCache() {
  int n = 0;
  // Keys of renders the cache has dropped can still be listed, so each one is looked up.
  for (const QPixmapCache::Key& key : renderKeys())
    if (QPixmapCache::find(key, nullptr)) ++n;
  return n;
}

}  // namespace kevra::ui
