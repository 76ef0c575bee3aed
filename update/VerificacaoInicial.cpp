/*
 * Runs one background version query per call to iniciar. A single-shot timer bounds it, and the
 * only thing the timer does is abort the request. The request body is collected in corpo_. The
 * finished signal leads to respondida, which decodes and classifies the text, emits
 * atualizacaoDisponivel at most once for the object's lifetime, and always emits terminada.
 * pedido_ is a QPointer, so an exchange that has been freed reads as no request.
 */
#include "update/VerificacaoInicial.h"

#include <utility>

#include "data/DM_Sonopaine.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpExchange.h"
#include "platform/net/PageBody.h"
#include "update/Identificacao.h"
#include "update/Protocolo.h"

namespace sono::update {

TVerificacaoInicial::TVerificacaoInicial(TDM& dm, QObject* parent)
    : QObject(parent), dm_(dm) {
  prazo_.setSingleShot(true);
  prazo_.setInterval(kPrazoPadraoMs);
  connect(&prazo_, &QTimer::timeout, this, [this] {
    // Giving up means aborting the exchange; if nothing is running, the timeout does nothing.
    if (pedido_) pedido_->abort();
  });
}

TVerificacaoInicial::~TVerificacaoInicial() {
  if (pedido_) {
    // Disconnecting first keeps the abort from reaching respondida while this object is being
    // destroyed.
    pedido_->disconnect(this);
    pedido_->abort();
  }
}

void TVerificacaoInicial::iniciar() {
  // A call made while a request runs is ignored.
  if (pedido_) return;
  QUrl url;
  try {
    const Identificacao id = identificacaoCarregada(dm_);
    if (dm_.TB_Configuracao->active() && !dm_.TB_Configuracao->isEmpty())
      url = urlNoServidor(dm_.ServidorAtualizacao, caminhoVersaoInicial(id.versao, id.guid));
  } catch (const std::exception& e) {
    qWarning("Start-up update check: %s", e.what());
  }
  if (!url.isValid()) {
    // Queued, so terminada arrives after iniciar returns, just as it does when a request is sent.
    QMetaObject::invokeMethod(this, &TVerificacaoInicial::terminada, Qt::QueuedConnection);
    return;
  }
  // The main window's own client: its fixed headers, no wait.
  auto* pedido = new net::HttpExchange(this);
  pedido->setFields(net::clientFields());
  // The body limit is applied once the response head is parsed.
  pedido->onHead = [pedido] { pedido->parser().setBodyLimit(kMaxResposta); };
  pedido->onBody = [this](QByteArrayView parte) {
    corpo_.append(parte.data(), parte.size());
    return true;
  };
  connect(pedido, &net::HttpExchange::finished, this, &TVerificacaoInicial::respondida);
  pedido_ = pedido;
  corpo_.clear();
  pedido->start(url);
  prazo_.start();
}

void TVerificacaoInicial::respondida() {
  net::HttpExchange* pedido = pedido_;
  // Cleared first, so emAndamento is false by the time the signals go out; a second finished call
  // returns early.
  pedido_ = nullptr;
  prazo_.stop();
  if (!pedido) return;
  // Deferred because respondida runs inside this exchange's own finished signal.
  pedido->deleteLater();
  const int status = pedido->parser().status();
  const QByteArray corpo = std::exchange(corpo_, QByteArray());
  QString pacote;
  // Only a complete 2xx answer is read. Other statuses and transport errors are just logged, and
  // only terminada follows.
  if (pedido->outcome() == net::HttpExchange::Outcome::Complete && status >= 200 && status < 300) {
    const QString resposta = net::decodePageText(corpo, pedido->parser().field("Content-Type"));
    if (classificarRespostaVersao(resposta) == RespostaVersao::Pacote) pacote = resposta;
  } else if (pedido->outcome() == net::HttpExchange::Outcome::Complete) {
    qInfo("Start-up update check: HTTP %d", status);
  } else {
    qInfo("Start-up update check: %s", qUtf8Printable(pedido->errorText()));
  }
  if (!pacote.isEmpty() && !avisou_) {
    avisou_ = true;
    emit atualizacaoDisponivel(pacote);
  }
  emit terminada();
}

bool TVerificacaoInicial::emAndamento() const { return !pedido_.isNull(); }

}  // namespace sono::update
