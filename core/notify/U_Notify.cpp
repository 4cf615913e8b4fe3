/*
 * Fills the lists of a notification request: tags are appended to an entity, files to an e-mail.
 * Files are only named here, and nothing checks that the path exists.
 */
#include "core/notify/U_Notify.h"

#include <QFileInfo>

bool TEntidade::adicionarTag(std::shared_ptr<TTag> tag) {
  // Read before the add, whose argument takes over the pointer.
  const QString texto = tag->variavel.toString();
  ListaTags.add(texto, std::move(tag));
  return true;
}

bool TEntidade::adicionarTag(const QVariant& variavel, const QVariant& valor) {
  return adicionarTag(std::make_shared<TTag>(TTag{variavel, valor}));
}

std::shared_ptr<TAnexo> TNotificacoes::adicionarAnexo(const QString& caminho,
                                                      const QVariant& idEntidade) {
  auto anexo = std::make_shared<TAnexo>();
  const QFileInfo info(caminho);
  anexo->nomeArquivo = info.fileName();
  anexo->caminhoArquivo = caminho;
  anexo->idEntidade = idEntidade;
  ListaAnexos.add(info.fileName(), anexo);
  return anexo;
}
