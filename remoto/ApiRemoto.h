#pragma once
// The HTTP API of the web remote, as plain data in and out: the request a
// client sent, the answer it gets, and the action (a press, stop all, a
// change of profile) the board is to carry out. Runs on the listener's
// thread over the board as it was last published; it never touches the
// board itself, so a client, however slow or hostile, holds up nothing.
//
// Every path under /api/ needs the access code as a bearer token; the page
// at "/" holds nothing of the board and is served to anyone who reaches
// the listener (the code is typed, or brought in the address's fragment,
// which browsers never send).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace sono::remoto {

// Longest request body and WebSocket message taken, in bytes.
constexpr qsizetype kMaxCorpo = 4096;
constexpr qsizetype kMaxMensagem = 1024;

struct TPedidoHttp {
  QByteArray metodo;  // "GET", "POST", ...
  QString caminho;    // the URL's path
  QByteArray autorizacao;
  QByteArray origem;  // the Origin header; empty when none was sent
  QByteArray host;
  QByteArray corpo;
  QString endereco;  // the client's address
};

struct TRespostaHttp {
  int status = 200;
  QByteArray tipo = "application/json; charset=utf-8";
  QByteArray corpo;
  int esperarSegundos = 0;  // Retry-After, for a client told to wait
};

// What the board is asked to do.
struct TAcaoRemota {
  enum class Tipo { Nenhuma, Tocar, PararTudo, Perfil };
  Tipo tipo = Tipo::Nenhuma;
  int indice = -1;      // Tocar: the board index (0 the first) …
  QString descricao;    // … and the description it had when published
  QString perfil;       // Perfil: the profile's key
  QString terminal;     // who asked: "web:<address>"
};

// The board as the UI thread last published it.
struct TQuadroPublicado {
  QByteArray estado;        // the answer to GET /api/estado
  QByteArray perfis;        // the answer to GET /api/perfis
  QByteArray textos;        // the page's texts in the program's language (a JSON object)
  QStringList descricoes;   // the buttons' descriptions, in board order
  QStringList chavesPerfis; // the profiles' keys …
  QStringList nomesPerfis;  // … and descriptions, in the list's order
  QList<QByteArray> icones; // each button's picture as PNG (empty: none)
  bool semSaida = false;    // the sound device is away: presses are refused
  bool janelaAberta = false;  // a window is open over the board
};

// The target of POST /api/tocar: {"posicao": N} (1 the first) or
// {"descricao": "…"}. False with the reason for anything else.
struct TAlvoToque {
  int posicao = 0;
  QString descricao;
};
bool LerCorpoTocar(const QByteArray& corpo, TAlvoToque& alvo, QString& erro);
// POST /api/perfil: {"perfil": "<key or description>"}.
bool LerCorpoPerfil(const QByteArray& corpo, QString& perfil, QString& erro);

// The board index a target names among `descricoes`: the place, or the
// first description equal to it without regard to case or blanks around
// it; −1 when none.
int LocalizarAlvo(const TAlvoToque& alvo, const QStringList& descricoes);

// Whether a browser's Origin is the listener's own (scheme http, same host
// and port as the Host header).
bool MesmaOrigem(const QByteArray& origem, const QByteArray& host);

// Compares in a time that does not depend on where the texts differ.
bool CodigoConfere(const QByteArray& dado, const QByteArray& codigo);

// The token of "Authorization: Bearer <token>"; empty for anything else.
QByteArray TokenDoCabecalho(const QByteArray& autorizacao);

// Wrong codes from one address: after a few, that address is refused for a
// while that doubles with each further one (up to five minutes), the right
// code included, so guessing takes forever.
class TLimiteTentativas {
 public:
  static constexpr int kLivres = 5;
  // Milliseconds `endereco` must still wait; 0 when it may try.
  qint64 espera(const QString& endereco, qint64 agoraMs) const;
  void falhou(const QString& endereco, qint64 agoraMs);
  void acertou(const QString& endereco) { falhas_.remove(endereco); }

 private:
  struct Falhas {
    int quantidade = 0;
    qint64 ate = 0;
  };
  QHash<QString, Falhas> falhas_;
};

class TApiRemoto {
 public:
  void setCodigo(const QByteArray& codigo) { codigo_ = codigo; }
  void setQuadro(std::shared_ptr<const TQuadroPublicado> q) { quadro_ = std::move(q); }
  const std::shared_ptr<const TQuadroPublicado>& quadro() const { return quadro_; }
  // The page; "/*TEXTOS*/null" in it becomes the published texts, so even
  // the code's form speaks the program's language.
  void setPagina(const QByteArray& html) { pagina_ = html; }

  // The answer to `p` at `agoraMs` (a monotonic clock); `acao` says what
  // the board is to do.
  TRespostaHttp atender(const TPedidoHttp& p, qint64 agoraMs, TAcaoRemota& acao);

  // The code a WebSocket client sent: 200 when right, 401 wrong, 429 while
  // its address must wait.
  int autenticar(const QByteArray& codigo, const QString& endereco, qint64 agoraMs);

  // "web:" and the client's address (an IPv4 one without its IPv6 dress).
  static QString terminal(const QString& endereco);

 private:
  TRespostaHttp rotear(const TPedidoHttp& p, TAcaoRemota& acao) const;

  QByteArray codigo_;
  std::shared_ptr<const TQuadroPublicado> quadro_;
  QByteArray pagina_;
  TLimiteTentativas limite_;
};

}  // namespace sono::remoto
