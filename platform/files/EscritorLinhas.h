#pragma once
// Appends lines to text files on a thread of its own, in the order they are
// handed over, each written and synced before the next. The caller (the UI
// thread) never waits for a disk or a share: handing a line over returns at
// once. A line is written whole or not at all: a write that fails (a full
// disk, a share that errors) is cut back to where the file ended before it
// and tried again later, so nothing is lost and nothing is glued to the next
// line. While lines wait longer than they should (a failed write, or a share
// that does not answer) the writer says it is late, and says when it is not.
//
// Closing waits a bounded time for the lines still waiting; a line that
// cannot be written to its file by then goes to its reserve file (when it
// has one); what still cannot be written is printed on the error output, so
// it is not lost in silence.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

namespace sono::files {

class TEscritorLinhas : public QObject {
  Q_OBJECT
 public:
  // How long a line may wait before the writer counts as late.
  static constexpr int kAtrasoMs = 1000;
  // How often a failed write is tried again.
  static constexpr int kNovaTentativaMs = 1000;
  // How long closing waits for the lines still waiting.
  static constexpr int kPrazoEncerramentoMs = 3000;

  explicit TEscritorLinhas(QObject* parent = nullptr);
  ~TEscritorLinhas() override;

  // Hands `linha` over for `arquivo` (its folder is made when missing);
  // `cabecalho` goes first when the file is new or empty. `reserva`, when
  // not empty, is where the line goes at close if `arquivo` still cannot
  // take it. Returns at once.
  void escrever(const QString& arquivo, const QByteArray& cabecalho, const QByteArray& linha,
                const QString& reserva = {});

  // Lines handed over and not yet written.
  int pendentes() const;
  bool atrasado() const { return atrasado_; }
  // Why the last write failed (empty once a write succeeded).
  QString problema() const;
  // The file the oldest waiting line is for (empty when none waits).
  QString arquivoPendente() const;
  // Waits up to `ms` for every line handed over to be written; true when
  // they are. Events of this thread are not processed meanwhile.
  bool esvaziar(int ms) const;

 signals:
  void atrasoMudou(bool atrasado);

 private:
  struct Estado;
  static void executar(const std::shared_ptr<Estado>& s);
  void verificarAtraso();
  void setAtrasado(bool a);

  std::shared_ptr<Estado> estado_;
  QTimer relogio_;
  bool atrasado_ = false;
  qint64 entreguesAoArmar_ = 0;
};

}  // namespace sono::files
