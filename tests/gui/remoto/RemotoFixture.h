#pragma once
// The main window over a real database with the web remote listening on a
// free port of the loopback, and real HTTP requests to it.

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "../playback/PlaybackFixture.h"
#include "aovivo/AoVivo.h"

namespace sono::test {

inline const QString kCodigoTeste = QStringLiteral("CODIGOTESTE7");

inline aovivo::TAoVivo* aoVivo(const Estudio& e) { return e.w->findChild<aovivo::TAoVivo*>(QStringLiteral("AoVivo")); }

// Switches the remote on as the terminal's settings would; the port it
// took (0 when it could not listen).
inline quint16 ligarRemoto(const Estudio& e, const QString& codigo = kCodigoTeste) {
  aovivo::TAoVivo* v = aoVivo(e);
  if (!v) return 0;
  editors::TAjustesTerminal a = v->ajustes();
  a.controleRemoto = true;
  a.enderecoRemoto = QStringLiteral("127.0.0.1");
  a.portaRemoto = 0;
  a.codigoRemoto = codigo;
  v->aplicar(a);
  return v->controleRemoto()->porta();
}

struct RespostaHttp {
  int status = 0;
  QByteArray corpo;
  QByteArray tipo;
  QByteArray esperar;  // Retry-After
};

// One request, answered while this thread's event loop (the program's)
// keeps running.
inline RespostaHttp http(QNetworkAccessManager& rede, quint16 porta, const QByteArray& metodo, const QString& caminho,
                         const QByteArray& corpo = {}, const QList<QPair<QByteArray, QByteArray>>& cabecalhos = {}) {
  QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(porta).arg(caminho)));
  r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
  for (const auto& [k, v] : cabecalhos) r.setRawHeader(k, v);
  QNetworkReply* resposta = rede.sendCustomRequest(r, metodo, corpo);
  QEventLoop laco;
  QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
  QTimer::singleShot(15000, &laco, &QEventLoop::quit);
  laco.exec();
  RespostaHttp h;
  h.status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  h.corpo = resposta->readAll();
  h.tipo = resposta->rawHeader("Content-Type");
  h.esperar = resposta->rawHeader("Retry-After");
  resposta->deleteLater();
  return h;
}

inline QList<QPair<QByteArray, QByteArray>> comCodigo(const QString& codigo = kCodigoTeste) {
  return {{"Authorization", "Bearer " + codigo.toUtf8()}};
}

}  // namespace sono::test
