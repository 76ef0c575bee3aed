/*
 * Holds every message an update run can show, with Portuguese defaults, and pairs each one with
 * the object name of a window label. kRotulosTextos is the single table linking a label name to a
 * member pointer of TextosAtualizacao. The window creates the hidden labels from the defaults by
 * walking the table, and later reads the possibly translated texts back into a fresh set by
 * walking it again. A member with no row is never translated and always keeps its default.
 */
#pragma once
// The texts an update run shows, in Portuguese as built in. The update
// window keeps each on a hidden label of its own, which the language file
// translates, and hands the run the translated set; a run without a window
// speaks Portuguese.

#include <QString>
#include <array>

namespace sono::update {

// A default-constructed value is the full Portuguese set. Each member's initializer is the text
// used when no label replaces it.
struct TextosAtualizacao {
  QString conectado = QStringLiteral("Conectado");
  // Texts with accented letters go through fromUtf8 so their UTF-8 bytes decode into the right
  // characters. The plain-ASCII ones use QStringLiteral.
  QString erroNaoPossivelEfetuarAtualizacao = QString::fromUtf8("Erro, não foi possível efetuar a atualização");
  QString naoHaConexaoComInternet = QString::fromUtf8("Não há conexão com a internet");
  QString naoHaAtualizacoesDisponiveis = QString::fromUtf8("Não há atualizações disponíveis");
  QString clienteSemPermissaoAtualizacoes = QString::fromUtf8("Cliente sem permissão para atualizações");
  QString naoPossivelBaixarArquivoAtualizacao = QString::fromUtf8("Não foi possível baixar o arquivo de atualização");
  QString taxaTransferencia = QString::fromUtf8("Taxa de Transferência");
  QString transferenciaCompleta = QString::fromUtf8("Transferência completa");
  // This text ends with a period, while the failure headings above it do not. The run may show it
  // together with porFavorTenteNovamente.
  QString naoPossivelCompletarDownloadAtualizacoes =
      QString::fromUtf8("Não foi possível completar o download das atualizações.");
  QString porFavorTenteNovamente = QStringLiteral("Por favor tente novamente.");
  QString descompactando = QStringLiteral("Descompactando");
  QString erroDescompactarArquivoAtualizacao = QString::fromUtf8("Erro ao descompactar o arquivo de atualização");
  QString naoPossivelEfetuarAtualizacao = QString::fromUtf8("Não foi possível efetuar a atualização");
  // Adjacent string literals are joined at compile time into this one message.
  QString necessarioFecharSistemaTodosTerminais =
      QString::fromUtf8("É necessário fechar o sistema Kyrel Sonopaine de todos os terminais da rede para continuar "
                        "com a atualização");
  QString atualizacaoCancelada = QString::fromUtf8("Atualização cancelada");
  QString atualizacaoConcluidaSucesso = QString::fromUtf8("Atualização concluída com sucesso.");
  QString reinicieSistemaParaAtualizacoesTenhamEfeito =
      QString::fromUtf8("Reinicie o sistema para que as atualizações tenham efeito.");
  QString concluido = QString::fromUtf8("Concluído");
  QString informeCpfCnpj = QStringLiteral("Informe o CPF/CNPJ:");
  QString clienteNaoEncontrado = QString::fromUtf8("Cliente não encontrado");
  // The text names the key file Atualizacao.pub and the choice of an https server. These names are
  // only words the user reads; nothing here looks them up.
  QString pacoteNaoAutenticado = QString::fromUtf8(
      "O pacote de atualização não foi instalado: veio por http sem uma assinatura do fabricante. Para atualizar, "
      "coloque a chave pública do fabricante (Atualizacao.pub) ao lado do programa ou use um servidor de "
      "atualizações https.");
  // This text and the two after it open with the same clause, so the user sees why the package was
  // not installed.
  QString assinaturaNaoConfere = QString::fromUtf8(
      "O pacote de atualização não foi instalado: sua assinatura não confere com a chave Atualizacao.pub, com o "
      "pacote ou com o nome oferecido (ou está no formato antigo). Peça ao fabricante um pacote assinado de novo.");
  QString versaoNaoMaisNova = QString::fromUtf8(
      "O pacote de atualização não foi instalado: a versão que ele instala não é mais nova que a versão instalada.");
  QString semEspacoDisco = QString::fromUtf8("Não há espaço livre no disco para o arquivo de atualização.");
  QString servidorNaoRespondeu = QString::fromUtf8("O servidor de atualizações não respondeu a tempo.");
  QString conexaoInterrompida = QString::fromUtf8(
      "A conexão com o servidor de atualizações foi interrompida antes do fim da transferência.");
  QString servidorRecusouPedido = QString::fromUtf8("O servidor de atualizações recusou o pedido.");
  // This text reports that the database script was interrupted by a timeout. That is distinct from
  // the server timeout in servidorNaoRespondeu.
  QString bancoNaoRespondeu = QString::fromUtf8(
      "O banco de dados não respondeu a tempo: o script de atualização do banco de dados foi interrompido.");
  // This text tells the user that replaced files were put back.
  QString arquivosRestaurados =
      QString::fromUtf8("Nenhum arquivo foi alterado: os arquivos substituídos voltaram a ser os de antes.");
};

// Each text and the name of the window's label that carries it.
struct RotuloTexto {
  // The object name given to the hidden label. The window's lbl fields and textos() find the label
  // by this exact string.
  const char* nome;
  // A member pointer, applied as t.*texto. It both supplies a label's starting text and receives
  // its text back.
  QString TextosAtualizacao::*texto;
};

// There is one row per member. The array's size must equal the number of rows written. Lookups go
// by name, so row order only sets the order in which labels are created.
inline const std::array<RotuloTexto, 29> kRotulosTextos = {{
    {"lblConectado", &TextosAtualizacao::conectado},
    {"lblErroNaoPossivelEfetuarAtualizacao", &TextosAtualizacao::erroNaoPossivelEfetuarAtualizacao},
    {"lblNaoHaConexaoComInternet", &TextosAtualizacao::naoHaConexaoComInternet},
    {"lblNaoHaAtualizacoesDisponiveis", &TextosAtualizacao::naoHaAtualizacoesDisponiveis},
    {"lblClienteSemPermissaoAtualizacoes", &TextosAtualizacao::clienteSemPermissaoAtualizacoes},
    {"lblNaoPossivelBaixarArquivoAtualizacao", &TextosAtualizacao::naoPossivelBaixarArquivoAtualizacao},
    {"lblTaxaTransferencia", &TextosAtualizacao::taxaTransferencia},
    {"lblTransferenciaCompleta", &TextosAtualizacao::transferenciaCompleta},
    {"lblNaoPossivelCompletarDownloadAtualizacoes", &TextosAtualizacao::naoPossivelCompletarDownloadAtualizacoes},
    {"lblPorFavorTenteNovamente", &TextosAtualizacao::porFavorTenteNovamente},
    {"lblDescompactando", &TextosAtualizacao::descompactando},
    {"lblErroDescompactarArquivoAtualizacao", &TextosAtualizacao::erroDescompactarArquivoAtualizacao},
    {"lblNaoPossivelEfetuarAtualizacao", &TextosAtualizacao::naoPossivelEfetuarAtualizacao},
    {"lblNecessarioFecharSistemaDadidEzaroruzoTodosTerminais",
     &TextosAtualizacao::necessarioFecharSistemaTodosTerminais},
    {"lblAtualizacaoCancelada", &TextosAtualizacao::atualizacaoCancelada},
    {"lblAtualizacaoConcluidaSucesso", &TextosAtualizacao::atualizacaoConcluidaSucesso},
    {"lblReinicieSistemaParaAtualizacoesTenhamEfeito", &TextosAtualizacao::reinicieSistemaParaAtualizacoesTenhamEfeito},
    {"lblConcluido", &TextosAtualizacao::concluido},
    {"lblInformeCpfCnpj", &TextosAtualizacao::informeCpfCnpj},
    {"lblClienteNaoEncontrado", &TextosAtualizacao::clienteNaoEncontrado},
    {"lblPacoteNaoAutenticado", &TextosAtualizacao::pacoteNaoAutenticado},
    {"lblAssinaturaNaoConfere", &TextosAtualizacao::assinaturaNaoConfere},
    {"lblVersaoNaoMaisNova", &TextosAtualizacao::versaoNaoMaisNova},
    {"lblSemEspacoDisco", &TextosAtualizacao::semEspacoDisco},
    {"lblServidorNaoRespondeu", &TextosAtualizacao::servidorNaoRespondeu},
    {"lblConexaoInterrompida", &TextosAtualizacao::conexaoInterrompida},
    {"lblServidorRecusouPedido", &TextosAtualizacao::servidorRecusouPedido},
    {"lblBancoNaoRespondeu", &TextosAtualizacao::bancoNaoRespondeu},
    {"lblArquivosRestaurados", &TextosAtualizacao::arquivosRestaurados},
}};

}  // namespace sono::update
