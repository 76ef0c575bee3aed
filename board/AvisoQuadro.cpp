/*
 * After each rebuild of the board, shows one message box naming the buttons whose stored hotkey is
 * this terminal's reserved stop-all key, and the corner-marked buttons whose stored path may have
 * been altered on its way into the database. The board's montado signal starts the check. While
 * the board is still checking its files, the check waits for arquivosVerificados so that a single
 * box covers both. avisar reads the rows of Q_Sonopaine beside the board's own lines. A set of
 * keys keeps the same button and value from being named twice while this object lives.
 */
#include "board/AvisoQuadro.h"

#include <QLabel>

#include "board/QuadroBotoes.h"
#include "data/Campos.h"
#include "data/DM_Sonopaine.h"
#include "data/TextoArmazenavel.h"
#include "platform/text/CodePage.h"
#include "platform/text/ShortCut.h"
#include "platform/widgets/Dialogs.h"

namespace sono::board {

namespace {

// Hidden labels owned by the window only hold the message texts, which avisar reads. The object
// name lets them be found by name.
QLabel* rotulo(QWidget* janela, const char* nome, const QString& texto) {
  auto* l = new QLabel(texto, janela);
  l->setObjectName(QLatin1String(nome));
  l->hide();
  return l;
}

}  // namespace

TAvisoQuadro::TAvisoQuadro(TDM& dm, TQuadroBotoes& quadro, QWidget* janela)
    : QObject(janela), dm_(dm), quadro_(quadro), janela_(janela) {
  setObjectName(QStringLiteral("AvisoQuadro"));
  // The %1 in this text is filled in avisar with the reserved key as text.
  lblBotoesComTeclaPararTudo =
      rotulo(janela, "lblBotoesComTeclaPararTudo",
             QStringLiteral("Estes botões têm como tecla de atalho a tecla de parar tudo deste terminal (%1), que "
                            "para tudo em vez de tocá-los. Escolha outra tecla para eles em \"Alterar Botão\":"));
  lblBotoesComCaminhoAlterado = rotulo(
      janela, "lblBotoesComCaminhoAlterado",
      QStringLiteral("O caminho do arquivo destes botões foi gravado alterado (cortado, ou com \"?\" no lugar de "
                     "caracteres que a base de dados não guarda) e o arquivo não é encontrado. Escolha o arquivo "
                     "de novo em \"Alterar Botão\":"));
  connect(&quadro, &TQuadroBotoes::montado, this, &TAvisoQuadro::montado);
  connect(&quadro, &TQuadroBotoes::arquivosVerificados, this, &TAvisoQuadro::verificados);
}

void TAvisoQuadro::montado() {
  // The files are looked at off the UI thread after the rebuild: the box
  // waits for them, so that it is one box.
  if (quadro_.verificandoArquivos()) {
    aguardando_ = true;
    return;
  }
  aguardando_ = false;
  avisar();
}

void TAvisoQuadro::verificados() {
  // A file check that ends with no rebuild waiting brings no box, so there is at most one box per
  // rebuild.
  if (!aguardando_) return;
  aguardando_ = false;
  avisar();
}

void TAvisoQuadro::avisar() {
  fb::FbDataset* q = dm_.Q_Sonopaine;
  // The rows must match the board's lines one for one. Otherwise linhas[i] below could run past
  // the rows read.
  if (!q->active() || q->recordCount() != quadro_.Linhas.size()) return;
  const int cArquivo = q->fieldIndex(data::campos::BT_ARQUIVO);
  if (cArquivo < 0) return;
  const QKeyCombination reservada = quadro_.atalhoReservado();
  // The column's declared length, when known, bounds the check for a cut path. Without it the
  // default file-field size is used.
  int tamanho = data::kTamanhoArquivo;
  if (q->column(cArquivo).length > 0) tamanho = static_cast<int>(q->column(cArquivo).length);

  const std::vector<data::TLinhaBotao> linhas = data::lerBotoes(*q);
  QStringList comTecla;
  QStringList comCaminho;
  for (int i = 0; i < quadro_.Linhas.size(); ++i) {
    const data::TLinhaBotao& linha = linhas[static_cast<size_t>(i)];
    const int codigo = linha.codigo;
    // Rows and board out of step (a rebuild is on its way): nothing is said.
    if (codigo != quadro_.Linhas[i].codigo) return;
    const QString nome = QStringLiteral("%1 - %2").arg(i + 1).arg(quadro_.Linhas[i].descricao);
    const QString& atalho = linha.atalho;
    if (!atalho.isEmpty() && text::isShortCut(reservada) && text::textToShortCut(atalho) == reservada) {
      // The key holds the button code and the hotkey text. Storing a different clashing hotkey on
      // the same button names it again; the same value is never repeated.
      const QString chave = QStringLiteral("tecla|%1|%2").arg(codigo).arg(atalho);
      if (!avisados_.contains(chave)) {
        avisados_.insert(chave);
        comTecla << nome;
      }
    }
    const widgets::TRSpeedButton* b = quadro_.botao(i);
    const QString& caminho = linha.arquivo;
    // Only buttons the board has given a corner mark are checked for an altered path.
    if (b && b->cornerMark() && data::caminhoPossivelmenteAlterado(caminho, tamanho, q->codePage())) {
      const QString chave = QStringLiteral("caminho|%1|%2").arg(codigo).arg(caminho);
      if (!avisados_.contains(chave)) {
        avisados_.insert(chave);
        comCaminho << nome;
      }
    }
  }
  QStringList partes;
  // The hotkey part comes first. Both parts go into one box, separated by a blank line.
  if (!comTecla.isEmpty())
    partes << lblBotoesComTeclaPararTudo->text().arg(text::shortCutToText(reservada)) + QLatin1Char('\n') +
                  comTecla.join(QLatin1Char('\n'));
  if (!comCaminho.isEmpty())
    partes << lblBotoesComCaminhoAlterado->text() + QLatin1Char('\n') + comCaminho.join(QLatin1Char('\n'));
  if (!partes.isEmpty()) dialogs::showMessage(partes.join(QStringLiteral("\n\n")));
}

}  // namespace sono::board
