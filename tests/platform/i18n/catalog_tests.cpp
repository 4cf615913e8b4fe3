// The catalogs against the sources: lupdate runs over the same sources as the *_lupdate targets,
// into copies of the committed catalogs (never into the catalogs themselves), and every text the
// code marks must come out translated, in Spanish and English, with nothing left that the code
// no longer holds.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>

namespace {

struct Message {
  QString context;
  QString source;
  QString comment;
  QString type;             // "", "unfinished", "vanished" or "obsolete"
  QStringList translations;  // one, or one per plural form
};

// Every message of a catalog (.ts), in file order.
QList<Message> readCatalog(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = path + ": " + file.errorString();
    return {};
  }
  QList<Message> messages;
  QString context;
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"name") {
      context = xml.readElementText();
    } else if (xml.name() == u"message") {
      Message m{context, {}, {}, {}, {}};
      while (xml.readNextStartElement()) {
        if (xml.name() == u"source") {
          m.source = xml.readElementText();
        } else if (xml.name() == u"comment") {
          m.comment = xml.readElementText();
        } else if (xml.name() == u"translation") {
          m.type = xml.attributes().value(QLatin1String("type")).toString();
          bool plural = false;
          QString text;
          while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isCharacters()) text += xml.text();
            if (xml.isStartElement() && xml.name() == u"numerusform") {
              plural = true;
              m.translations << xml.readElementText();
            }
            if (xml.isEndElement() && xml.name() == u"translation") break;
          }
          if (!plural) m.translations << text;
        } else {
          xml.skipCurrentElement();
        }
      }
      messages << m;
    }
  }
  if (xml.hasError()) *error = path + ": " + xml.errorString();
  return messages;
}

QString describe(const Message& m) {
  QString s = m.context + " | \"" + m.source + "\"";
  if (!m.comment.isEmpty()) s += " (" + m.comment + ")";
  return s;
}

QStringList linesOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  for (QString& l : lines) l = l.trimmed();
  return lines;
}

// A set of catalogs kept by one *_lupdate target: its sources (lupdate's @file) and its catalogs.
struct CatalogSet {
  QString name;
  QString sourceList;
  QStringList catalogs;
};

QList<CatalogSet> catalogSets() {
  QList<CatalogSet> sets;
  for (const QString& name : QStringLiteral(KEVRA_LUPDATE_SETS).split(',', Qt::SkipEmptyParts)) {
    const QString base = QStringLiteral(KEVRA_LUPDATE_LISTS) + '/' + name;
    sets.append({name, base + ".lst", linesOf(base + ".ts.lst")});
  }
  return sets;
}

// The placeholders %1..%99 and %n of a text, sorted, each once.
QStringList placeholders(const QString& text) {
  static const QRegularExpression re(QStringLiteral("%(\\d{1,2}|n)"));
  QStringList found;
  for (auto it = re.globalMatch(text); it.hasNext();) found << it.next().captured(0);
  found.removeDuplicates();
  found.sort();
  return found;
}

// How many keyboard accelerators a caption holds ("&x"; "&&" is a literal ampersand).
int accelerators(const QString& text) {
  int count = 0;
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
    } else if (!text[i + 1].isSpace()) {
      ++count;
    }
  }
  return count;
}

class Catalogs : public ::testing::Test {
 protected:
  void SetUp() override {
    sets_ = catalogSets();
    ASSERT_GE(sets_.size(), 2) << "the plug-in's and the host's catalogs";
    for (const CatalogSet& set : sets_) {
      ASSERT_TRUE(QFileInfo::exists(set.sourceList)) << set.sourceList.toStdString();
      ASSERT_EQ(set.catalogs.size(), 2) << set.name.toStdString() << ": Spanish and English";
    }
  }
  QList<CatalogSet> sets_;
};

TEST_F(Catalogs, LupdateOverTheSourcesFindsEveryTextTranslatedAndNothingStale) {
  for (const CatalogSet& set : sets_) {
    SCOPED_TRACE(set.name.toStdString());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList copies;
    for (const QString& catalog : set.catalogs) {
      const QString copy = dir.filePath(QFileInfo(catalog).fileName());
      ASSERT_TRUE(QFile::copy(catalog, copy)) << catalog.toStdString();
      QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
      copies << copy;
    }

    // The target's options, but obsolete entries kept, so that they show here.
    QStringList args{'@' + set.sourceList};
    args << QStringLiteral(KEVRA_LUPDATE_OPTIONS).split(' ', Qt::SkipEmptyParts);
    args << QStringLiteral("-ts") << copies;
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(KEVRA_LUPDATE), args);
    ASSERT_TRUE(lupdate.waitForStarted()) << KEVRA_LUPDATE << ": " << lupdate.errorString().toStdString();
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(lupdate.readAll());
    ASSERT_EQ(lupdate.exitCode(), 0) << output.toStdString();

    // A warning about a source ("file:line: ...") means lupdate put a text under a context that
    // may not be the one the code translates with at run time.
    QStringList warnings;
    for (const QString& line : output.split('\n'))
      if (QRegularExpression(QStringLiteral("^\\S+:\\d+: ")).match(line).hasMatch()) warnings << line;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();

    for (const QString& copy : copies) {
      SCOPED_TRACE(QFileInfo(copy).fileName().toStdString());
      QString error;
      const QList<Message> messages = readCatalog(copy, &error);
      ASSERT_TRUE(error.isEmpty()) << error.toStdString();
      EXPECT_FALSE(messages.isEmpty());
      QStringList untranslated, stale;
      for (const Message& m : messages) {
        if (m.type == u"vanished" || m.type == u"obsolete") {
          stale << describe(m);
        } else if (m.type == u"unfinished" ||
                   std::any_of(m.translations.begin(), m.translations.end(),
                               [](const QString& t) { return t.isEmpty(); })) {
          untranslated << describe(m);
        }
      }
      EXPECT_TRUE(untranslated.isEmpty())
          << untranslated.size() << " texts without a finished translation:\n"
          << untranslated.join('\n').toStdString();
      EXPECT_TRUE(stale.isEmpty()) << stale.size() << " entries the sources no longer hold:\n"
                                   << stale.join('\n').toStdString();
    }
  }
}

// A translation says what its source says: the same placeholders (a lost %2 drops a value from
// the message, an extra one prints "%2"), and an accelerator where the caption has one.
TEST_F(Catalogs, TranslationsKeepPlaceholdersAndAccelerators) {
  for (const CatalogSet& set : sets_) {
    for (const QString& catalog : set.catalogs) {
      SCOPED_TRACE(QFileInfo(catalog).fileName().toStdString());
      QString error;
      const QList<Message> messages = readCatalog(catalog, &error);
      ASSERT_TRUE(error.isEmpty()) << error.toStdString();
      QStringList faults;
      for (const Message& m : messages) {
        for (const QString& t : m.translations) {
          if (placeholders(t) != placeholders(m.source))
            faults << describe(m) + " -> \"" + t + "\": placeholders " +
                          placeholders(m.source).join(',') + " become " + placeholders(t).join(',');
          if (accelerators(t) != accelerators(m.source))
            faults << describe(m) + " -> \"" + t + "\": accelerators " +
                          QString::number(accelerators(m.source)) + " become " +
                          QString::number(accelerators(t));
        }
      }
      EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
  }
}

// Every program loads the catalogs of the texts it shows (the host the plug-in's beside its own),
// so a text stands in one catalog only: in two it would have to be changed, and translated, in
// both, and the two could drift apart.
TEST_F(Catalogs, EachTextStandsInOneCatalog) {
  std::map<QString, std::map<std::pair<QString, QString>, QString>> byLanguage;
  QStringList twice;
  for (const CatalogSet& set : sets_) {
    for (const QString& catalog : set.catalogs) {
      const QString language = QFileInfo(catalog).completeBaseName().section('_', -1);
      QString error;
      const QList<Message> messages = readCatalog(catalog, &error);
      ASSERT_TRUE(error.isEmpty()) << error.toStdString();
      auto& seen = byLanguage[language];
      for (const Message& m : messages) {
        const auto [it, inserted] =
            seen.emplace(std::make_pair(m.context, m.source + '\x1f' + m.comment), set.name);
        if (!inserted) twice << language + ": " + describe(m) + " in " + it->second + " and " + set.name;
      }
    }
  }
  EXPECT_TRUE(twice.isEmpty()) << twice.size() << " texts in two catalogs:\n"
                               << twice.join('\n').toStdString();
}

}  // namespace
