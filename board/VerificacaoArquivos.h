#pragma once
// Buttons whose file cannot sound, found before they are pressed: after a
// rebuild every play target is looked at off the UI thread (a board on a
// slow network share builds as fast as without the check), and each one
// found wrong is told back on the UI thread as it is found.

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

template <typename T>
class QFutureWatcher;

namespace sono::board {

enum class TProblemaArquivo {
  Nenhum,
  Ausente,   // no file there (or its folder or share is not reachable)
  NaoAudio,  // a file, but of no audio kind the reader plays
};

// What is wrong with the play target `alvo` (as a board button keeps it: a
// network path is read where its share is mounted). A time announcement
// has no file of its own and nothing wrong.
TProblemaArquivo ProblemaDoArquivo(const QString& alvo);

struct TArquivoBotao {
  int indice = -1;  // board index
  QString alvo;
};

struct TFaltaArquivo {
  int indice = -1;
  QString alvo;
  TProblemaArquivo problema = TProblemaArquivo::Nenhum;
};

class TVerificacaoArquivos : public QObject {
  Q_OBJECT
 public:
  explicit TVerificacaoArquivos(QObject* parent = nullptr);
  // A check still running is cancelled; nothing more is told.
  ~TVerificacaoArquivos() override;

  // Looks at `arquivos` off the UI thread; a check still running is
  // cancelled first and nothing more of it is told.
  void Verificar(const QList<TArquivoBotao>& arquivos);
  void Cancelar();
  // A check has started and not every finding of it has been told yet.
  bool verificando() const;

 signals:
  // A button whose file cannot sound (UI thread).
  void falta(const sono::board::TFaltaArquivo& f);
  // The check has looked at every file (UI thread).
  void concluida();

 private:
  QPointer<QFutureWatcher<TFaltaArquivo>> vigia_;
  QFuture<TFaltaArquivo> futuro_;
  bool verificando_ = false;
};

}  // namespace sono::board
