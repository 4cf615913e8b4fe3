#pragma once
// Component translator: texts of the grid and editor components in the language chosen from
// the translation file "traducaodevexpress.ini". Each section of the file is one language,
// holding key=text lines; languages are counted in the order QSettings lists the sections.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class cxLocalizer : public QObject {
  Q_OBJECT
public:
  explicit cxLocalizer(QObject* parent = nullptr) : QObject(parent) {}

  // Reads the file; throws std::runtime_error naming the file when it cannot be read.
  void LoadFromFile(const QString& path);
  const QStringList& Languages() const { return languages_; }
  // Index into Languages(), clamped to the languages present.
  int LanguageIndex() const { return languageIndex_; }
  void SetLanguageIndex(int index);
  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }

  // The text for key in the chosen language while active; otherwise fallback.
  QString Translate(const QString& key, const QString& fallback) const;

private:
  QStringList languages_;
  QList<QHash<QString, QString>> texts_;
  int languageIndex_ = 0;
  bool active_ = false;
};
