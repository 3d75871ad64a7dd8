#include "SimuladorPasarela.h"
#include "gateway/ClienteServicio.h"
#include "runtime/Error.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

using corvanta::ClienteServicio;
using corvanta::ParametrosConsulta;
using corvanta::Respuesta;
using simulador::Configuracion;
using simulador::SimuladorPasarela;

Q_DECLARE_METATYPE(simulador::Configuracion)

// A row's configuration names only what it changes.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Quotes, a backslash and a non-ASCII letter: the request body must escape them.
const QString kPassword = QStringLiteral("S3cr3t0-\"Clave\"\\ñ");

// A value as "type text", or "nulo"; a member's absence or a misuse as the error's text.
QString Describe(const std::function<QVariant()>& lee) {
    try {
        const QVariant v = lee();
        return v.isNull() ? QStringLiteral("nulo")
                          : QString::fromLatin1(v.typeName()) + QLatin1Char(' ') + v.toString();
    } catch (const corvanta::Error& e) {
        return e.Descripcion();
    }
}

} // namespace

class TstClienteServicio : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { corvanta::IniciaRed(); }

    void consulta_data() {
        QTest::addColumn<Configuracion>("configuracion");
        QTest::addColumn<QString>("url"); // %1: the simulator's port
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("esperado"); // the error, or "count|last key"
        QTest::addColumn<bool>("llega");       // the request reaches the simulator

        const QJsonArray catalogo = {QJsonObject{{"PRODUCTO", "TEL100"}, {"MONTO", 100}},
                                     QJsonObject{{"PRODUCTO", "LUZ"}, {"MONTO", "0"}}};
        const auto fila = [](const char* nombre, const Configuracion& c, const QString& esperado,
                             bool llega, const QString& url = "http://127.0.0.1:%1/wsService",
                             const QString& password = kPassword) {
            QTest::newRow(nombre) << c << url << password << esperado << llega;
        };
        fila("aceptada", {.catalogo = catalogo}, "2|LUZ", true);
        fila("grande bajo el límite", {.excesoMiB = 31}, "322940|REL322940", true);
        fila("tiempo agotado", {.demoraMs = 5000},
             "El servicio no respondió dentro del tiempo límite de 0.3 s.", true);
        fila("404 con credenciales en la URL", {.estadoHttp = 404},
             "El servidor del servicio respondió con el estado HTTP 404; no se pudo obtener el "
             "catálogo.",
             true, "http://cajero:Clave-URL-9@127.0.0.1:%1/wsService");
        fila("cuerpo vacío", {.estadoHttp = 204},
             "El servicio devolvió una respuesta vacía; se esperaba un objeto JSON.", true);
        fila("no es JSON", {.basura = "<html>Mantenimiento</html>"},
             "La respuesta del servicio no es JSON válido (error en la posición 1).", true);
        fila("lista", {.basura = "[1, 2, 3]"},
             "La respuesta del servicio no es un objeto JSON: se recibió una lista.", true);
        fila("más de 32 MiB", {.excesoMiB = 33},
             "La respuesta del servicio supera el tamaño máximo permitido de 32 MiB.", true);

        const QString esquema =
            "La URL del servicio debe usar http o https; el esquema «%1» no está permitido.";
        // A text that happens to hold the password is masked, from four characters on.
        fila("password en el texto", {}, esquema.arg("****"), false, "smtp://127.0.0.1/ws", "smtp");
        fila("password corto", {}, esquema.arg("ftp"), false, "ftp://127.0.0.1/ws", "ftp");
        fila("URL vacía", {}, "No se ha configurado la URL del servicio.", false, "  ");
        fila("sin esquema", {},
             "La URL del servicio no es válida: debe comenzar con http:// o https://.", false,
             "127.0.0.1/wsService");
        fila("sin servidor", {}, "La URL del servicio no es válida: falta el nombre del servidor.",
             false, "http:///wsService");
    }

    void consulta() {
        QFETCH(Configuracion, configuracion);
        QFETCH(QString, url);
        QFETCH(QString, password);
        QFETCH(QString, esperado);
        QFETCH(bool, llega);
        SimuladorPasarela simulador(configuracion);
        const quint16 puerto = simulador.Inicia();
        QVERIFY(puerto != 0);

        ClienteServicio cliente;
        cliente.setServicio(QStringLiteral("wsServiceVorn"));
        cliente.setUsuario(QStringLiteral("operador01"));
        cliente.setPassword(password);
        cliente.setLimitesMs(2000, configuracion.demoraMs > 0 ? 300 : 60000);
        ParametrosConsulta parametros;
        parametros.setTipo(QStringLiteral("TAE"));
        Respuesta respuesta(QJsonValue(QStringLiteral("anterior")));
        // An earlier failure's text does not outlive a later success.
        QVERIFY(!cliente.ConsultaProductos(parametros, respuesta));
        cliente.setURL(url.contains(QLatin1String("%1")) ? url.arg(puerto) : url);

        QElapsedTimer reloj;
        reloj.start();
        const bool exito = cliente.ConsultaProductos(parametros, respuesta);
        // The client gives up at its own limit, long before the simulator's delay ends.
        QVERIFY(configuracion.demoraMs == 0 || reloj.elapsed() < configuracion.demoraMs / 2);
        if (exito) {
            QCOMPARE(cliente.UltimoError(), QString());
            const Respuesta lista = respuesta.Item("result");
            QCOMPARE(QStringLiteral("%1|%2")
                         .arg(lista.Count())
                         .arg(lista.Item(lista.Count()).Item("PRODUCTO").Valor().toString()),
                     esperado);
        } else {
            QCOMPARE(cliente.UltimoError(), esperado);
            QCOMPARE(respuesta.Valor().toString(), QStringLiteral("anterior"));
        }
        QCOMPARE(simulador.Peticiones(), llega ? 1 : 0);
        if (llega) {
            const QJsonObject cuerpo{{"servicio", "wsServiceVorn"},
                                     {"usuario", "operador01"},
                                     {"password", password},
                                     {"tipo", "TAE"}};
            QCOMPARE(QJsonDocument::fromJson(simulador.UltimaPeticion()).object(), cuerpo);
        }
    }

    void navega_data() {
        // The row's name is the path: members and 1-based indexes; '#' counts.
        QTest::addColumn<QString>("esperado");
        const QString miembro = QStringLiteral("No se puede leer el miembro «%1» de la respuesta "
                                               "del servicio: el elemento es %2, no un objeto.");
        const QString fuera = QStringLiteral("El índice %1 está fuera de la lista de la respuesta "
                                             "del servicio, que tiene 2 elementos (se cuenta "
                                             "desde 1).");
        const QString simple = QStringLiteral("El elemento de la respuesta del servicio es %1 y no "
                                              "tiene un valor simple.");
        const QString contar = QStringLiteral("No se pueden contar los elementos de la respuesta "
                                              "del servicio: el elemento es %1, no una lista.");
        const std::pair<const char*, QString> casos[] = {
            {"code", "double 200"},
            {"monto", "double 12.5"},
            {"result/2/PRODUCTO", "QString B"},
            {"vacio", "QString "},
            {"si", "bool true"},
            {"nulo", "nulo"},
            {"result#", "int 2"},
            {"#", "int 7"},
            {"falta", "La respuesta del servicio no contiene el miembro «falta»."},
            {"result/0", fuera.arg(0)},
            {"result/-1", fuera.arg(-1)},
            {"result/3", fuera.arg(3)},
            {"code/x", miembro.arg("x", "un número")},
            {"nulo/x", miembro.arg("x", "un valor nulo")},
            {"result/PRODUCTO", miembro.arg("PRODUCTO", "una lista")},
            {"message/1", "No se puede leer el elemento 1 de la respuesta del servicio: el "
                          "elemento es un texto, no una lista."},
            {"si#", contar.arg("un valor lógico")},
            {"result", simple.arg("una lista")},
            {"result/1", simple.arg("un objeto")},
            // '!': a reply never read.
            {"!code", miembro.arg("code", "una respuesta vacía")},
            {"!#", contar.arg("una respuesta vacía")},
            {"!", simple.arg("una respuesta vacía")}};
        for (const auto& [camino, esperado] : casos)
            QTest::newRow(camino) << esperado;
    }

    void navega() {
        QFETCH(QString, esperado);
        QString camino = QString::fromUtf8(QTest::currentDataTag());
        Respuesta respuesta;
        QString motivo;
        QVERIFY(Respuesta::Lee(R"({"code": 200, "message": "OK", "vacio": "", "nulo": null,
                "si": true, "monto": 12.5, "result": [{"PRODUCTO": "A"}, {"PRODUCTO": "B"}]})",
                               respuesta, motivo));
        if (camino.startsWith(QLatin1Char('!'))) {
            respuesta = Respuesta();
            camino.remove(0, 1);
        }
        const bool cuenta = camino.endsWith(QLatin1Char('#'));
        camino.remove(QLatin1Char('#'));
        QCOMPARE(Describe([&] {
                     Respuesta r = respuesta;
                     for (const QString& paso :
                          camino.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
                         bool esIndice = false;
                         const int indice = paso.toInt(&esIndice);
                         r = esIndice ? r.Item(indice) : r.Item(paso);
                     }
                     return cuenta ? QVariant(r.Count()) : r.Valor();
                 }),
                 esperado);
    }
};

QTEST_GUILESS_MAIN(TstClienteServicio)
#include "tst_clienteservicio.moc"
