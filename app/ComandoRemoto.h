#pragma once
// The remote trigger: `Sonopaine --tocar N` (a board place, 1 the first)
// or `Sonopaine --tocar "Descrição"` presses a button of the soundboard
// already running for this user, as its hotkey would, so that a studio
// console, a stream deck or a script can fire it. The running program
// listens on a local socket named per user; the command sends one request
// line and prints the answer.

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace sono::app {

// The local socket's name for this user; SONO_SERVIDOR_COMANDOS names
// another (two soundboards of one user side by side, or a test's own).
QString nomeServidorComandos();

// The command line's own work, before any window: with --tocar it sends
// the press and returns the exit code (0 pressed; 1 the program refused
// it; 2 no program running, or a command line without a button; 3 no
// answer; 4 refused because the program has no sound output); without it,
// nothing.
std::optional<int> comandoDeLinha(int argc, char** argv);

// Sends the press of `argumento` to the program listening on `servidor`:
// the exit code, with what to print in `mensagem`.
int enviarTocar(const QString& servidor, const QString& argumento, QString& mensagem, int esperaMs = 5000);

// The running program's side. `tocar` presses the button an argument
// names and returns the empty text, or says why it could not.
class TServidorComandos : public QObject {
  Q_OBJECT
 public:
  using Tocar = std::function<QString(const QString& argumento)>;

  explicit TServidorComandos(Tocar tocar, QObject* parent = nullptr);

  // Listens on `nome` (a socket left by a program that died is taken
  // over; one that answers belongs to another running program and is
  // left to it). False when it cannot listen.
  bool escutar(const QString& nome = nomeServidorComandos());
  QString nome() const { return servidor_->serverName(); }

 private:
  void atender();

  Tocar tocar_;
  QLocalServer* servidor_;
};

}  // namespace sono::app
