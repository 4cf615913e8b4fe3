// The demo database's rows: the script sql/demo.sql, the employee of the session's user and the
// companies' logos, written into a fresh database by its creation (creation.cpp).
#include <sqlite3.h>

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <utility>

#include "platform/db/errors.h"
#include "platform/erpdb/erp_database.h"
#include "platform/erpdb/sqlite_support.h"

namespace kevra::erpdb {
namespace {

QImage demoLogo(QColor primary, QColor secondary) {
  // A small bitmap logo: a band and a stylised ox head in two colours.
  QImage img(160, 64, QImage::Format_RGB32);
  img.fill(Qt::white);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 160; ++x) {
      if (y >= 52) img.setPixelColor(x, y, secondary);
      const int dx = x - 32, dy = y - 28;
      if (dx * dx + dy * dy < 400) img.setPixelColor(x, y, primary);
      if (y > 8 && y < 16 && ((x > 6 && x < 14) || (x > 50 && x < 58))) img.setPixelColor(x, y, primary);
      if (x > 64 && x < 150 && y > 18 && y < 40 && ((x / 8) % 2 == 0)) img.setPixelColor(x, y, primary);
    }
  return img;
}

}  // namespace

void seedDemoData(ErpSession& session) {
  session.runScript(QStringLiteral("BEGIN;\n") + detail::readResource(QStringLiteral("demo.sql")) + QStringLiteral("\nCOMMIT;"));
  // The employee of the session's user, with an entity that has an e-mail.
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(session.handle(),
                     "INSERT INTO KEVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, ID_ENTIDADE, USERNAME, CODIGO_EMPRESA) "
                     "VALUES (1, 10, ?1, 1)",
                     -1, &st, nullptr);
  const QByteArray user = session.user().toUtf8();
  sqlite3_bind_text(st, 1, user.constData(), -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw db::DatabaseError(detail::oracleMessage(session.handle()));
  const std::pair<int, QImage> logos[] = {{1, demoLogo(QColor(0x8B, 0x1A, 0x1A), QColor(0x2E, 0x6B, 0x30))},
                                          {2, demoLogo(QColor(0x1F, 0x4E, 0x8C), QColor(0x8B, 0x1A, 0x1A))}};
  for (const auto& [company, image] : logos) {
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "BMP");
    sqlite3_prepare_v2(session.handle(), "UPDATE KEVRA_FIS.EMPRESA SET LOGOTIPO = ?1 WHERE CODIGO_EMPRESA = ?2",
                       -1, &st, nullptr);
    sqlite3_bind_blob(st, 1, bmp.constData(), static_cast<int>(bmp.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, company);
    sqlite3_step(st);
    sqlite3_finalize(st);
  }
}

}  // namespace kevra::erpdb
