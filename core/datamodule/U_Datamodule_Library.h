#pragma once
// Shared data module of the plug-in: the one database component Database1 (alias "Data_Base"),
// on which every query of the plug-in runs, the language dispatcher and the component translator.
// One instance, DataModule_Library, created by the main block and freed by LibExit.
#include <QObject>
#include <QString>
#include <memory>

#include "core/datamodule/cxLocalizer.h"
#include "platform/db/database.h"
#include "platform/i18n/language_dispatcher.h"

class TDataModule_Library : public QObject {
  Q_OBJECT
public:
  // Creates the module owned by the plug-in's application object and runs its creation handler;
  // an error of the handler goes to the application object's exception display and creation
  // goes on.
  static TDataModule_Library* create();
  explicit TDataModule_Library(QObject* owner = nullptr);
  ~TDataModule_Library() override;

  kevra::db::Database& Database1() { return *Database1_; }
  kevra::i18n::LanguageDispatcher& siLangDispatcher_Main() { return *siLangDispatcher_Main_; }
  cxLocalizer& Localizer() { return *cxLocalizer_; }

  // Makes codigo_empresa the current company of the session.
  void SetEmpresa(double codigo_empresa);

  // Creation handler: loads "traducaodevexpress.ini" from the host executable's folder when it
  // is there.
  void DataModuleCreate(QObject* Sender);
  // Runs on every login of Database1's own (never on an adopted handle): the role, the NLS
  // parameters, the company of "DEFAULT COMPANY" (default 1).
  void Database1AfterConnect(kevra::db::Database& Sender);

  // The parameter list Database1 starts with, before DBSync replaces it.
  static QStringList defaultParams(const kevra::db::LoginSettings& settings);
  // The translation file that DataModuleCreate reads.
  static QString translationFilePath();

private:
  std::unique_ptr<kevra::db::Database> Database1_;
  kevra::i18n::LanguageDispatcher* siLangDispatcher_Main_ = nullptr;
  cxLocalizer* cxLocalizer_ = nullptr;
};

extern TDataModule_Library* DataModule_Library;
