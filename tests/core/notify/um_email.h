#pragma once
// One queued e-mail with its attachments, as the price-table run hands it over: what the tests and
// the benchmark of several sessions writing the queue at once send.
#include <QString>
#include <QStringList>

#include <memory>

#include "core/notify/FilaNotificacao.h"
#include "core/notify/U_Notify.h"

inline ListaNotificacoes umEmail(const QString& chave, const QStringList& arquivos) {
  auto n = std::make_shared<TNotificacoes>();
  n->chave = chave;
  n->tabela = QStringLiteral("KEVRA_VEN.TABELA_PRECO");
  n->remetente = QStringLiteral("vendas@valedotaquari.com.br");
  n->destinatario = QStringLiteral("carlos@schmittrep.com.br");
  n->assunto = QStringLiteral("Tabela de preço");
  n->mensagem = QStringLiteral("Segue: <LISTA_ANEXO>");
  n->codigoEmpresa = 1;
  n->idProcesso = 7;
  n->Entidade->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QString());
  for (const QString& a : arquivos) n->adicionarAnexo(a);
  ListaNotificacoes lista;
  lista.add(chave, n);
  return lista;
}
