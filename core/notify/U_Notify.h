#pragma once
// Notification requests: what a feature hands to TF_Notify::notificar to queue e-mails.
//
// One TNotificacoes is one e-mail; its Entidade (TEntidade) is the recipient with the message
// variables (TTag) to replace in subject and message; its ListaAnexos holds the attached files
// (TAnexo). Values are QVariants, so callers may put in texts or numbers.
//
// Ownership: the entity, the tags and the attachments are held through shared_ptr. A request
// shares them with whoever else holds them, so the notification form can lend one entity and one
// attachment list to several requests: each object lives as long as its last holder and is freed
// exactly once. A request built from scratch simply owns its parts.
//
//   ListaNotificacoes lista;
//   auto pedido = std::make_shared<TNotificacoes>();
//   pedido->chave = 101;
//   pedido->tabela = QStringLiteral("KEVRA_VEN.TABELA_PRECO");
//   pedido->remetente = ...; pedido->destinatario = ...; pedido->assunto = ...;
//   pedido->mensagem = ...;  pedido->codigoEmpresa = 1; pedido->idProcesso = 7;
//   pedido->Entidade->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QString());
//   pedido->adicionarAnexo(QStringLiteral("/tmp/101.pdf"));
//   lista.add(QStringLiteral("101"), pedido);
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

// A list of objects under a text, in insertion order (not sorted, duplicates allowed); lookups
// by text ignore case. Entries share their objects (shared_ptr).
template <class T>
class ListaObjetos {
 public:
  struct Item {
    QString texto;
    std::shared_ptr<T> objeto;
  };

  void add(const QString& texto, std::shared_ptr<T> objeto) {
    itens_.push_back({texto, std::move(objeto)});
  }
  // Index of the first entry whose text equals `texto` without regard to case; -1 when none.
  int indexOf(const QString& texto) const {
    for (int i = 0; i < count(); ++i)
      if (itens_[i].texto.compare(texto, Qt::CaseInsensitive) == 0) return i;
    return -1;
  }
  std::shared_ptr<T> find(const QString& texto) const {
    const int i = indexOf(texto);
    return i < 0 ? nullptr : itens_[i].objeto;
  }
  void removeAt(int i) { itens_.erase(itens_.begin() + i); }
  void clear() { itens_.clear(); }
  int count() const { return static_cast<int>(itens_.size()); }
  bool empty() const { return itens_.empty(); }
  const Item& operator[](int i) const { return itens_.at(i); }
  const QString& texto(int i) const { return itens_.at(i).texto; }
  const std::shared_ptr<T>& objeto(int i) const { return itens_.at(i).objeto; }
  auto begin() const { return itens_.begin(); }
  auto end() const { return itens_.end(); }

 private:
  std::vector<Item> itens_;
};

// One message variable: every occurrence of `variavel` in subject and message becomes `valor`.
// The variable "<LISTA_ANEXO>" gets the names of the e-mail's attachments from the writer.
struct TTag {
  QVariant variavel;
  QVariant valor;
};

// One attached file.
struct TAnexo {
  QVariant nomeArquivo;     // file name without folder, as stored in the queue
  QVariant caminhoArquivo;  // full path of the file to read
  QVariant tamanhoArquivo;  // size as display text (the interactive form fills it)
  QVariant idEntidade;      // empty or 0: goes with every recipient; else only with that entity
};

// The recipient entity with its message variables.
class TEntidade {
 public:
  QVariant idEntidade;  // 0 or empty when there is none
  ListaObjetos<TTag> ListaTags;

  // Appends the tag under its variable's text; the entity holds it from now on. Always true.
  bool adicionarTag(std::shared_ptr<TTag> tag);
  // Appends a new tag holding copies of both values. Always true.
  bool adicionarTag(const QVariant& variavel, const QVariant& valor);
};

// One e-mail to queue.
class TNotificacoes {
 public:
  TNotificacoes() : Entidade(std::make_shared<TEntidade>()) {}

  QVariant chave;          // key of the record the e-mail concerns, stored as text
  QVariant tabela;         // table of that record, stored as text
  QVariant remetente;      // sender address
  QVariant destinatario;   // recipient address(es), separated by ";"
  QVariant assunto;        // subject; may contain message variables
  QVariant mensagem;       // message body; may contain message variables
  QVariant nome;           // recipient's name, used in validation messages
  QVariant codigoEmpresa;  // company code
  QVariant idProcesso;     // number of the ERP's notification process
  ListaObjetos<TAnexo> ListaAnexos;   // text: the file name
  std::shared_ptr<TEntidade> Entidade;  // never null unless a caller sets it so

  // Appends the file at `caminho` as an attachment (name: the file name without folder) that
  // goes with the e-mail of entity `idEntidade` (0: with every e-mail).
  std::shared_ptr<TAnexo> adicionarAnexo(const QString& caminho, const QVariant& idEntidade = 0);
};

// The requests handed to TF_Notify::notificar (text: usually the request's chave).
using ListaNotificacoes = ListaObjetos<TNotificacoes>;
