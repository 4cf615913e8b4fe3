/*
 * Loads each section of an INI file as one language and looks texts up in the chosen one, with the
 * caller's fallback for a missing key. One index serves both lists, so they must grow together.
 */
#include "core/datamodule/cxLocalizer.h"

#include <QFile>
#include <QSettings>

#include <algorithm>
#include <stdexcept>

void cxLocalizer::LoadFromFile(const QString& path) {
  // QSettings reports no error for a missing file, so this open is what detects one.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(
        QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\": %2")
            .arg(path, file.errorString()).toStdString());
  file.close();
  QSettings ini(path, QSettings::IniFormat);
  if (ini.status() != QSettings::NoError)
    throw std::runtime_error(
        QStringLiteral("O arquivo de tradução \"%1\" não está num formato legível.").arg(path).toStdString());
  languages_.clear();
  texts_.clear();
  for (const QString& group : ini.childGroups()) {
    ini.beginGroup(group);
    QHash<QString, QString> texts;
    for (const QString& key : ini.childKeys()) texts.insert(key, ini.value(key).toString());
    ini.endGroup();
    languages_ << group;
    texts_ << texts;
  }
  // Fits the earlier choice to the new list: index 2 with two languages becomes 1.
  SetLanguageIndex(languageIndex_);
}

void cxLocalizer::SetLanguageIndex(int index) {
  // An empty list would give std::clamp an upper bound of -1, below its lower bound, which is
  // undefined.
  languageIndex_ = languages_.isEmpty() ? 0 : std::clamp(index, 0, int(languages_.size()) - 1);
}

QString cxLocalizer::Translate(const QString& key, const QString& fallback) const {
  if (!active_ || languageIndex_ >= texts_.size()) return fallback;
  return texts_[languageIndex_].value(key, fallback);
}
