#pragma once
// The web remote on the main window: publishes the board (the profile, its
// buttons in board order with their state, the profile list) to the
// listener whenever it changes, and carries out on the UI thread what a
// page or an automation asked for, the way the operator's own board does
// it: a press is a click on the button, "Parar tudo" the top bar's button,
// a profile the profile list's choice.

#include <QDialog>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "remoto/ApiRemoto.h"

class QLabel;
class TFrmSonopaine;

namespace sono::remoto {

class TFrmControleRemoto;
class TServidorRemoto;

class TControleRemoto : public QObject {
  Q_OBJECT
 public:
  // How often the board is looked at for changes while listening.
  static constexpr int kIntervaloMs = 40;
  // Between two looks that found nothing changed in what moves (sounding,
  // time left, marks), the whole state is still built and compared at this
  // many looks, for what changes seldom without a rebuild.
  static constexpr int kLooksPerFullCheck = 25;

  // Over `janela`'s board; `pararTudo` is the top bar's stop-all.
  TControleRemoto(TFrmSonopaine& janela, std::function<void()> pararTudo, QObject* parent = nullptr);
  ~TControleRemoto() override;

  // Listens on `endereco`:`porta` with the access code `codigo`: the empty
  // text when listening, else why not.
  QString ligar(const QString& endereco, quint16 porta, const QString& codigo);
  void desligar();
  bool ligado() const;
  quint16 porta() const;

  // The board as it would be published now.
  std::shared_ptr<TQuadroPublicado> retrato();
  // Carries out `acao` (UI thread).
  void agir(const TAcaoRemota& acao);

 private:
  void publicar();
  // The timer's look: publishes when what moves on the board has changed.
  void olhar();
  // What moves on the board, as bytes: cheap to build and compare.
  QByteArray movimento();

  TFrmSonopaine& janela_;
  std::function<void()> pararTudo_;
  TFrmControleRemoto* textos_;
  TServidorRemoto* servidor_;
  QTimer* temporizador_;
  QHostAddress endereco_;
  quint16 portaPedida_ = 0;
  QString codigo_;
  QByteArray ultimo_;
  bool ultimaJanela_ = false;
  QByteArray ultimoMovimento_;
  int olharesSemRetrato_ = 0;
  QList<QByteArray> icones_;
  QList<const void*> iconesDe_;  // the buttons the pictures were taken from
};

}  // namespace sono::remoto
