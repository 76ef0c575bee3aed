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

namespace sono::aovivo {

// The local socket for this user: "kyrel-sonopaine.sock" in
// $XDG_RUNTIME_DIR, or, when that is unset, in a private folder
// (0700, owned by the user) "kyrel-sonopaine-<uid>" of the temporary
// folder; empty when neither can be had safely. SONO_SERVIDOR_COMANDOS
// names another (two soundboards of one user side by side, or a test's
// own); a plain name lives in the temporary folder, as a local server's.
QString nomeServidorComandos();

// Whether the process at the other end of a connected local socket runs
// as this user. Both ends ask it: a program of another user is never
// obeyed nor believed.
bool mesmoUsuario(qintptr descritor);

// A second start of the program: when one is already running for this
// user (it answers on the socket), its window is brought to the front and
// what it answers (a text in its current language) comes back; nullopt
// when none answers. Needs no application object and opens nothing else.
std::optional<QString> trazerInstanciaAberta(const QString& servidor = nomeServidorComandos());

// Tells the operator of a second start: on the terminal when there is
// one, otherwise in a message box. Returns the exit code.
int avisarInstanciaAberta(int& argc, char** argv, const QString& aviso);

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
  // Brings the window to the front and returns the text that tells a
  // second start so, in the current language.
  using Mostrar = std::function<QString()>;

  explicit TServidorComandos(Tocar tocar, QObject* parent = nullptr);
  void setMostrar(Mostrar m) { mostrar_ = std::move(m); }

  // Listens on `nome` (a socket left by a program that died is taken
  // over; one that answers belongs to another running program and is
  // left to it). False when it cannot listen.
  bool escutar(const QString& nome = nomeServidorComandos());
  QString nome() const { return servidor_->serverName(); }

 private:
  void atender();

  // The answer line (without its break) to one request line.
  QByteArray responder(const QByteArray& linha);

  Tocar tocar_;
  Mostrar mostrar_;
  QLocalServer* servidor_;
};

}  // namespace sono::aovivo
