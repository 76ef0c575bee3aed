#include "update/VerificacaoInicial.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "data/DM_Sonopaine.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PageBody.h"
#include "update/Identificacao.h"
#include "update/Protocolo.h"

namespace sono::update {

TVerificacaoInicial::TVerificacaoInicial(TDM& dm, QObject* parent)
    : QObject(parent), dm_(dm), nam_(new QNetworkAccessManager(this)) {
  prazo_.setSingleShot(true);
  prazo_.setInterval(kPrazoPadraoMs);
  connect(&prazo_, &QTimer::timeout, this, [this] {
    if (reply_) reply_->abort();
  });
}

TVerificacaoInicial::~TVerificacaoInicial() {
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
  }
}

void TVerificacaoInicial::iniciar() {
  if (reply_) return;
  QUrl url;
  try {
    const Identificacao id = identificacaoCarregada(dm_);
    if (dm_.TB_Configuracao->active() && !dm_.TB_Configuracao->isEmpty())
      url = urlNoServidor(dm_.ServidorAtualizacao, caminhoVersaoInicial(id.versao, id.guid));
  } catch (const std::exception& e) {
    qWarning("Start-up update check: %s", e.what());
  }
  if (!url.isValid()) {
    QMetaObject::invokeMethod(this, &TVerificacaoInicial::terminada, Qt::QueuedConnection);
    return;
  }
  QNetworkReply* reply = nam_->get(net::httpRequest(url));
  reply_ = reply;
  connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 recebidos, qint64) {
    if (recebidos > kMaxResposta) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, &TVerificacaoInicial::respondida);
  prazo_.start();
}

void TVerificacaoInicial::respondida() {
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  prazo_.stop();
  if (!reply) return;
  reply->deleteLater();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  QString pacote;
  if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
    const QByteArray corpo = reply->read(kMaxResposta + 1);
    if (corpo.size() <= kMaxResposta) {
      const QString resposta = net::decodePageText(corpo, reply->rawHeader("Content-Type"));
      if (classificarRespostaVersao(resposta) == RespostaVersao::Pacote) pacote = resposta;
    }
  } else {
    qInfo("Start-up update check: %s", qUtf8Printable(reply->errorString()));
  }
  if (!pacote.isEmpty() && !avisou_) {
    avisou_ = true;
    emit atualizacaoDisponivel(pacote);
  }
  emit terminada();
}

bool TVerificacaoInicial::emAndamento() const { return !reply_.isNull(); }

}  // namespace sono::update
