#pragma once
// The start-up update check: the installed version and client identifier
// go to the update server, and when its answer names a package the
// operator may be asked whether to update now. It never holds up the
// board: the request runs in the background and is given up after a few
// seconds; every failure is silent.
//
// Use: make one after the main window is first shown, connect
// atualizacaoDisponivel (asked once at most) and call iniciar(). The object
// may be freed at any time; a request still running is dropped.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class TDM;

namespace sono::net {
class HttpExchange;
}

namespace sono::update {

class TVerificacaoInicial : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPrazoPadraoMs = 5000;
  // The answer is one word or one file name; nothing longer is read.
  static constexpr qint64 kMaxResposta = 64 * 1024;

  explicit TVerificacaoInicial(TDM& dm, QObject* parent = nullptr);
  ~TVerificacaoInicial() override;

  void setPrazo(int ms) { prazo_.setInterval(ms); }

  // Reads CFG_VERSAO and CFG_GUID as the data module holds them and sends
  // the start-up version query; returns at once. Nothing happens without
  // an update server in BaseKyrel.ini or without the configuration row.
  void iniciar();
  bool emAndamento() const;

 signals:
  // The server named a package (not NADA, SEMPERMISSAO or ERRO, and a
  // single file name). Emitted at most once, on the UI thread.
  void atualizacaoDisponivel(const QString& pacote);
  // The check is over, with or without an update (given up included).
  void terminada();

 private:
  void respondida();
  TDM& dm_;
  QPointer<net::HttpExchange> pedido_;
  QByteArray corpo_;
  QTimer prazo_;
  bool avisou_ = false;
};

}  // namespace sono::update
