#include "SimuladorPasarela.h"
#include "gateway/ClienteServicio.h"
#include "runtime/Error.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <functional>

using corvanta::ClienteServicio;
using corvanta::ParametrosConsulta;
using corvanta::Respuesta;
using simulador::Configuracion;
using simulador::SimuladorPasarela;

Q_DECLARE_METATYPE(simulador::Configuracion)

namespace {

// Quotes, a backslash and a non-ASCII letter: the request body must escape them.
const QString kPassword = QStringLiteral("S3cr3t0-\"Clave\"\\ñ");
const QString kUsuario = QStringLiteral("operador01");
const QString kServicio = QStringLiteral("wsServiceVorn");
const QStringList kCampos = {QStringLiteral("PRODUCTO"), QStringLiteral("DESCRIPCION"),
                             QStringLiteral("GRUPO"), QStringLiteral("MONTO"),
                             QStringLiteral("OBSERVACION")};

// A port nobody listens on: bound to an ephemeral port and released again.
quint16 PuertoCerrado() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof direccion;
    ::bind(s, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&direccion), &largo);
    ::close(s);
    return ntohs(direccion.sin_port);
}

ClienteServicio Cliente(const QString& url, const QString& password = kPassword) {
    ClienteServicio cliente;
    cliente.setServicio(kServicio);
    cliente.setURL(url);
    cliente.setUsuario(kUsuario);
    cliente.setPassword(password);
    return cliente;
}

ParametrosConsulta Tae() {
    ParametrosConsulta parametros;
    parametros.setTipo(QStringLiteral("TAE"));
    return parametros;
}

// The description of the corvanta::Error that paso raises; a null text when it raises none.
QString ErrorDe(const std::function<void()>& paso) {
    try {
        paso();
    } catch (const corvanta::Error& error) {
        return error.Descripcion().isNull() ? QStringLiteral("") : error.Descripcion();
    }
    return QString();
}

bool NombraNumero(const QString& texto, qint64 numero) {
    return texto.contains(QRegularExpression(QStringLiteral("(?<!\\d)%1(?!\\d)").arg(numero)));
}

// What Valor() must give for a scalar of the reply.
QVariant Esperado(const QJsonValue& valor) {
    return valor.isNull() ? QVariant() : valor.toVariant();
}

Configuracion ConCatalogo(const QJsonArray& catalogo) {
    Configuracion c;
    c.catalogo = catalogo;
    return c;
}

} // namespace

class TstClienteServicio : public QObject {
    Q_OBJECT

private:
    QJsonArray mCatalogo;

private slots:
    void initTestCase() {
        corvanta::IniciaRed();
        QString error;
        QVERIFY2(
            Configuracion::CargaCatalogo(QStringLiteral(KD562_CATALOGO_MUESTRA), mCatalogo, error),
            qPrintable(error));
    }

    void catalogoMuestra() {
        QVERIFY(mCatalogo.size() >= 40 && mCatalogo.size() <= 60);
        int tae = 0;
        int conError = 0;
        for (const QJsonValue& elemento : std::as_const(mCatalogo)) {
            const QJsonObject servicio = elemento.toObject();
            QCOMPARE(servicio.keys().size(), kCampos.size());
            for (const QString& campo : kCampos) {
                QVERIFY2(servicio.contains(campo), qPrintable(campo));
            }
            const QJsonValue monto = servicio.value(QStringLiteral("MONTO"));
            bool numerico = monto.isDouble();
            if (monto.isString()) {
                monto.toString().toDouble(&numerico);
            }
            QVERIFY(numerico);
            tae += servicio.value(QStringLiteral("GRUPO")).toString() == QLatin1String("TAE");
            conError += servicio.value(QStringLiteral("OBSERVACION"))
                            .toString()
                            .startsWith(QLatin1String("Error:"));
        }
        QVERIFY(tae > 0 && tae < mCatalogo.size());
        QVERIFY(conError > 0);
    }

    void catalogoInvalido_data() {
        QTest::addColumn<QByteArray>("contenido");
        QTest::newRow("no es JSON") << QByteArray("PRODUCTO;MONTO\nTEL100;100\n");
        QTest::newRow("objeto en lugar de lista") << QByteArray(R"({"PRODUCTO":"TEL100"})");
        QTest::newRow("elemento que no es objeto") << QByteArray(R"([{"PRODUCTO":"A"}, 5])");
        QTest::newRow("archivo inexistente") << QByteArray();
    }

    void catalogoInvalido() {
        QFETCH(QByteArray, contenido);
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        const QString ruta = carpeta.filePath(QStringLiteral("catalogo.json"));
        if (!contenido.isEmpty()) {
            QFile archivo(ruta);
            QVERIFY(archivo.open(QIODevice::WriteOnly));
            archivo.write(contenido);
        }
        QJsonArray catalogo{QStringLiteral("sin tocar")};
        QString error;
        QVERIFY(!Configuracion::CargaCatalogo(ruta, catalogo, error));
        QVERIFY2(error.contains(ruta), qPrintable(error));
        QCOMPARE(catalogo.size(), 1);
    }

    void respuestaAceptada_data() {
        QTest::addColumn<bool>("codigoComoTexto");
        QTest::newRow("código numérico") << false;
        QTest::newRow("código como texto") << true;
    }

    void respuestaAceptada() {
        QFETCH(bool, codigoComoTexto);
        Configuracion configuracion = ConCatalogo(mCatalogo);
        configuracion.codigoComoTexto = codigoComoTexto;
        SimuladorPasarela simulador(configuracion);
        QVERIFY(simulador.Inicia() != 0);

        ClienteServicio cliente = Cliente(simulador.URL());
        ParametrosConsulta parametros = Tae();
        Respuesta respuesta;
        QVERIFY2(cliente.ConsultaProductos(parametros, respuesta),
                 qPrintable(cliente.UltimoError()));
        QVERIFY(cliente.UltimoError().isEmpty());

        const QVariant codigo = respuesta.Item("code").Valor();
        QCOMPARE(codigo.typeId(), int(codigoComoTexto ? QMetaType::QString : QMetaType::Double));
        QCOMPARE(codigo.toString(), QStringLiteral("200"));
        QCOMPARE(respuesta.Item("message").Valor().toString(), QStringLiteral("OK"));

        const Respuesta resultado = respuesta.Item("result");
        const int n = resultado.Count();
        QCOMPARE(n, mCatalogo.size());
        for (int i = 1; i <= n; ++i) {
            const Respuesta servicio = resultado.Item(i);
            const QJsonObject original = mCatalogo.at(i - 1).toObject();
            QCOMPARE(servicio.Count(), original.size());
            for (const QString& campo : kCampos) {
                const QVariant valor = servicio.Item(campo).Valor();
                QCOMPARE(valor, Esperado(original.value(campo)));
                QCOMPARE(valor.isNull(), original.value(campo).isNull());
            }
        }

        const QString sinMiembro = ErrorDe([&] { respuesta.Item("inexistente"); });
        QVERIFY2(sinMiembro.contains(QLatin1String("inexistente")), qPrintable(sinMiembro));
        for (const int indice : {0, n + 1, -1}) {
            const QString fuera = ErrorDe([&] { resultado.Item(indice); });
            QVERIFY2(NombraNumero(fuera, indice) && NombraNumero(fuera, n), qPrintable(fuera));
        }
        QVERIFY(!ErrorDe([&] { respuesta.Item("code").Item("x"); }).isNull());
        QVERIFY(!ErrorDe([&] { respuesta.Item("code").Item(1); }).isNull());
        QVERIFY(!ErrorDe([&] { respuesta.Item("code").Count(); }).isNull());
        QVERIFY(!ErrorDe([&] { resultado.Valor(); }).isNull());
        QVERIFY(!ErrorDe([&] { resultado.Item("PRODUCTO"); }).isNull());
    }

    void peticionEnviada() {
        SimuladorPasarela simulador(ConCatalogo(mCatalogo));
        QVERIFY(simulador.Inicia() != 0);
        ClienteServicio cliente = Cliente(simulador.URL());
        ParametrosConsulta parametros = Tae();
        Respuesta respuesta;
        QVERIFY2(cliente.ConsultaProductos(parametros, respuesta),
                 qPrintable(cliente.UltimoError()));
        QCOMPARE(simulador.Peticiones(), 1);

        QJsonParseError error;
        const QJsonDocument peticion = QJsonDocument::fromJson(simulador.UltimaPeticion(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject cuerpo = peticion.object();
        const QJsonObject esperado{{QStringLiteral("servicio"), kServicio},
                                   {QStringLiteral("usuario"), kUsuario},
                                   {QStringLiteral("password"), kPassword},
                                   {QStringLiteral("tipo"), parametros.Tipo()}};
        QCOMPARE(cuerpo, esperado);
        QCOMPARE(cuerpo.value(QStringLiteral("tipo")).toString(), QStringLiteral("TAE"));
    }

    void rechazoDelServicio_data() {
        QTest::addColumn<Configuracion>("configuracion");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<int>("servicios");

        Configuracion cuenta = ConCatalogo(mCatalogo);
        cuenta.usuario = kUsuario;
        cuenta.password = kPassword;
        const QString incorrectas = QStringLiteral("Usuario o contraseña incorrectos");
        QTest::newRow("credenciales correctas")
            << cuenta << kPassword << QStringLiteral("200") << int(QMetaType::Double)
            << QStringLiteral("OK") << int(mCatalogo.size());
        QTest::newRow("contraseña incorrecta")
            << cuenta << QStringLiteral("otra-clave") << QStringLiteral("401")
            << int(QMetaType::QString) << incorrectas << -1;
        Configuracion otroUsuario = cuenta;
        otroUsuario.usuario = QStringLiteral("supervisor");
        QTest::newRow("usuario incorrecto") << otroUsuario << kPassword << QStringLiteral("401")
                                            << int(QMetaType::QString) << incorrectas << -1;

        Configuracion numerico = ConCatalogo(mCatalogo);
        numerico.codigo = QStringLiteral("503");
        QTest::newRow("código numérico de rechazo")
            << numerico << kPassword << QStringLiteral("503") << int(QMetaType::Double) << QString()
            << 0;
        Configuracion texto = ConCatalogo(mCatalogo);
        texto.codigo = QStringLiteral("E17");
        QTest::newRow("código de rechazo en texto") << texto << kPassword << QStringLiteral("E17")
                                                    << int(QMetaType::QString) << QString() << 0;
    }

    void rechazoDelServicio() {
        QFETCH(Configuracion, configuracion);
        QFETCH(QString, password);
        QFETCH(QString, codigo);
        QFETCH(int, tipo);
        QFETCH(QString, mensaje);
        QFETCH(int, servicios);

        SimuladorPasarela simulador(configuracion);
        QVERIFY(simulador.Inicia() != 0);
        ClienteServicio cliente = Cliente(simulador.URL(), password);
        ParametrosConsulta parametros = Tae();
        Respuesta respuesta;
        QVERIFY2(cliente.ConsultaProductos(parametros, respuesta),
                 qPrintable(cliente.UltimoError()));

        const QVariant recibido = respuesta.Item("code").Valor();
        QCOMPARE(recibido.typeId(), tipo);
        QCOMPARE(recibido.toString(), codigo);
        const QString texto = respuesta.Item("message").Valor().toString();
        if (mensaje.isEmpty()) {
            QVERIFY(!texto.isEmpty());
        } else {
            QCOMPARE(texto, mensaje);
        }
        if (servicios < 0) {
            QVERIFY(!ErrorDe([&] { respuesta.Item("result"); }).isNull());
        } else {
            QCOMPARE(respuesta.Item("result").Count(), servicios);
        }
    }

    void fallos_data() {
        QTest::addColumn<Configuracion>("configuracion");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("totalMs");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<bool>("llega");

        const QString local = QStringLiteral("http://127.0.0.1:%1/wsService");
        const Configuracion normal = ConCatalogo(mCatalogo);
        QTest::newRow("conexión rechazada")
            << normal << local.arg(PuertoCerrado()) << 60000 << QStringLiteral("conectar") << false;

        Configuracion lento = normal;
        lento.demoraMs = 5000;
        QTest::newRow("tiempo agotado")
            << lento << local << 300 << QStringLiteral("tiempo") << true;

        Configuracion error500 = normal;
        error500.estadoHttp = 500;
        QTest::newRow("estado HTTP 500 con credenciales en la URL")
            << error500 << QStringLiteral("http://cajero:Clave-URL-9@127.0.0.1:%1/wsService")
            << 60000 << QStringLiteral("500") << true;
        Configuracion error404 = normal;
        error404.estadoHttp = 404;
        QTest::newRow("estado HTTP 404")
            << error404 << local << 60000 << QStringLiteral("404") << true;
        Configuracion sinContenido = normal;
        sinContenido.estadoHttp = 204;
        QTest::newRow("cuerpo vacío")
            << sinContenido << local << 60000 << QStringLiteral("vacía") << true;

        Configuracion html = normal;
        html.basura = "<html><body>Mantenimiento</body></html>";
        QTest::newRow("cuerpo que no es JSON")
            << html << local << 60000 << QStringLiteral("JSON") << true;
        Configuracion lista = normal;
        lista.basura = "[1, 2, 3]";
        QTest::newRow("lista en lugar de objeto")
            << lista << local << 60000 << QStringLiteral("objeto") << true;
        Configuracion enorme = normal;
        enorme.excesoMiB = 33;
        QTest::newRow("respuesta de más de 32 MiB")
            << enorme << local << 60000 << QStringLiteral("32 MiB") << true;

        QTest::newRow("esquema ftp") << normal << QStringLiteral("ftp://127.0.0.1:%1/wsService")
                                     << 60000 << QStringLiteral("ftp") << false;
        QTest::newRow("esquema file") << normal << QStringLiteral("file:///etc/hosts") << 60000
                                      << QStringLiteral("file") << false;
        QTest::newRow("URL vacía")
            << normal << QString() << 60000 << QStringLiteral("URL") << false;
        QTest::newRow("URL sin servidor") << normal << QStringLiteral("http:///wsService") << 60000
                                          << QStringLiteral("servidor") << false;
    }

    void fallos() {
        QFETCH(Configuracion, configuracion);
        QFETCH(QString, url);
        QFETCH(int, totalMs);
        QFETCH(QString, motivo);
        QFETCH(bool, llega);

        SimuladorPasarela simulador(configuracion);
        const quint16 puerto = simulador.Inicia();
        QVERIFY(puerto != 0);
        ClienteServicio cliente =
            Cliente(url.contains(QLatin1String("%1")) ? url.arg(puerto) : url);
        cliente.setLimitesMs(2000, totalMs);
        ParametrosConsulta parametros = Tae();
        Respuesta respuesta(QJsonValue(QStringLiteral("anterior")));

        QElapsedTimer reloj;
        reloj.start();
        QVERIFY(!cliente.ConsultaProductos(parametros, respuesta));
        const qint64 transcurrido = reloj.elapsed();

        const QString error = cliente.UltimoError();
        QVERIFY2(error.contains(motivo), qPrintable(error));
        for (const QString& secreto :
             {kPassword, QStringLiteral("Clave-URL-9"), QStringLiteral("cajero")}) {
            QVERIFY2(!error.contains(secreto), qPrintable(error));
        }
        QCOMPARE(respuesta.Valor().toString(), QStringLiteral("anterior"));
        QCOMPARE(simulador.Peticiones(), llega ? 1 : 0);
        // The client gives up at its own limit, long before the simulator's delay ends.
        if (configuracion.demoraMs > 0) {
            QVERIFY2(transcurrido < configuracion.demoraMs / 2,
                     qPrintable(QString::number(transcurrido)));
        }
    }

    void respuestaGrandeBajoElLimite() {
        Configuracion configuracion;
        configuracion.excesoMiB = 31;
        SimuladorPasarela simulador(configuracion);
        QVERIFY(simulador.Inicia() != 0);
        ClienteServicio cliente = Cliente(simulador.URL());
        ParametrosConsulta parametros = Tae();
        Respuesta respuesta;
        QVERIFY2(cliente.ConsultaProductos(parametros, respuesta),
                 qPrintable(cliente.UltimoError()));
        const Respuesta resultado = respuesta.Item("result");
        const int n = resultado.Count();
        QVERIFY(n > 100'000);
        QCOMPARE(resultado.Item(n).Item("PRODUCTO").Valor().toString(),
                 QStringLiteral("REL%1").arg(n));
    }

    void errorSeBorraTrasExito() {
        Configuracion caido;
        caido.estadoHttp = 503;
        SimuladorPasarela fallando(caido);
        SimuladorPasarela atendiendo(ConCatalogo(mCatalogo));
        QVERIFY(fallando.Inicia() != 0);
        QVERIFY(atendiendo.Inicia() != 0);

        ClienteServicio cliente = Cliente(fallando.URL());
        ParametrosConsulta parametros = Tae();
        Respuesta respuesta;
        QVERIFY(!cliente.ConsultaProductos(parametros, respuesta));
        QVERIFY(NombraNumero(cliente.UltimoError(), 503));
        cliente.setURL(atendiendo.URL());
        QVERIFY(cliente.ConsultaProductos(parametros, respuesta));
        QVERIFY(cliente.UltimoError().isEmpty());
        QCOMPARE(respuesta.Item("result").Count(), mCatalogo.size());
    }

    void valorEscalar_data() {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<bool>("esError");
        QTest::newRow("nulo") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("entero") << QJsonValue(200) << false;
        QTest::newRow("decimal") << QJsonValue(12.5) << false;
        QTest::newRow("texto") << QJsonValue(QStringLiteral("Saldo Local")) << false;
        QTest::newRow("texto vacío") << QJsonValue(QStringLiteral("")) << false;
        QTest::newRow("lógico") << QJsonValue(true) << false;
        QTest::newRow("lista") << QJsonValue(QJsonArray{1, 2}) << true;
        QTest::newRow("objeto") << QJsonValue(QJsonObject{{QStringLiteral("a"), 1}}) << true;
    }

    void valorEscalar() {
        QFETCH(QJsonValue, json);
        QFETCH(bool, esError);
        const Respuesta respuesta(json);
        if (esError) {
            QVERIFY(!ErrorDe([&] { respuesta.Valor(); }).isNull());
            return;
        }
        const QVariant valor = respuesta.Valor();
        QCOMPARE(valor.isNull(), json.isNull());
        QCOMPARE(valor, Esperado(json));
        if (json.isDouble()) {
            QCOMPARE(valor.typeId(), int(QMetaType::Double));
        }
        QVERIFY(!ErrorDe([&] { respuesta.Count(); }).isNull());
    }

    void respuestaVacia() {
        const Respuesta vacia;
        QVERIFY(!ErrorDe([&] { vacia.Item("code"); }).isNull());
        QVERIFY(!ErrorDe([&] { vacia.Item(1); }).isNull());
        QVERIFY(!ErrorDe([&] { vacia.Count(); }).isNull());
        QVERIFY(!ErrorDe([&] { vacia.Valor(); }).isNull());
    }

    // Item("result") is taken once per row, as the screen does; a deep copy per call would
    // make this quadratic and run far past the test's time limit.
    void listaGrandeSinCopias() {
        constexpr int n = 100'000;
        QJsonArray lista;
        for (int i = 1; i <= n; ++i) {
            lista.append(QJsonObject{{QStringLiteral("PRODUCTO"), QStringLiteral("P%1").arg(i)},
                                     {QStringLiteral("MONTO"), i}});
        }
        const Respuesta respuesta(QJsonObject{{QStringLiteral("result"), lista}});
        QCOMPARE(respuesta.Item("result").Count(), n);
        double suma = 0;
        for (int i = 1; i <= n; ++i) {
            const Respuesta servicio = respuesta.Item("result").Item(i);
            if (servicio.Item("PRODUCTO").Valor().toString() != QStringLiteral("P%1").arg(i)) {
                QFAIL(qPrintable(QStringLiteral("elemento %1 fuera de orden").arg(i)));
            }
            suma += servicio.Item("MONTO").Valor().toDouble();
        }
        QCOMPARE(suma, double(n) * (n + 1) / 2);
    }

    void ejecutable_data() {
        QTest::addColumn<int>("senal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void ejecutable() {
        QFETCH(int, senal);
        QProcess proceso;
        proceso.start(QStringLiteral(KD562_GATEWAY_SIM_EXE),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--catalogue"),
                       QStringLiteral(KD562_CATALOGO_MUESTRA), QStringLiteral("--user"), kUsuario,
                       QStringLiteral("--password"), kPassword});
        QVERIFY2(proceso.waitForStarted(10000), qPrintable(proceso.errorString()));
        while (!proceso.canReadLine()) {
            QVERIFY2(proceso.waitForReadyRead(10000), proceso.readAllStandardError().constData());
        }
        bool valido = false;
        const quint16 puerto = proceso.readLine().trimmed().toUShort(&valido);
        QVERIFY(valido && puerto != 0);

        ClienteServicio cliente =
            Cliente(QStringLiteral("http://127.0.0.1:%1/wsService").arg(puerto));
        ParametrosConsulta parametros = Tae();
        Respuesta respuesta;
        QVERIFY2(cliente.ConsultaProductos(parametros, respuesta),
                 qPrintable(cliente.UltimoError()));
        QCOMPARE(respuesta.Item("code").Valor().toString(), QStringLiteral("200"));
        QCOMPARE(respuesta.Item("result").Count(), mCatalogo.size());

        QCOMPARE(::kill(pid_t(proceso.processId()), senal), 0);
        QVERIFY(proceso.waitForFinished(10000));
        QCOMPARE(proceso.exitStatus(), QProcess::NormalExit);
        QCOMPARE(proceso.exitCode(), 0);
        QVERIFY(!proceso.readAllStandardError().contains(kPassword.toUtf8()));
    }

    void ejecutableArgumentosInvalidos_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::newRow("opción desconocida") << QStringList{QStringLiteral("--bogus")};
        QTest::newRow("puerto no numérico")
            << QStringList{QStringLiteral("--port"), QStringLiteral("abc")};
        QTest::newRow("puerto fuera de rango")
            << QStringList{QStringLiteral("--port"), QStringLiteral("70000")};
        QTest::newRow("falta el valor") << QStringList{QStringLiteral("--delay-ms")};
        QTest::newRow("estado HTTP no válido")
            << QStringList{QStringLiteral("--http-status"), QStringLiteral("99")};
        QTest::newRow("usuario sin contraseña")
            << QStringList{QStringLiteral("--user"), QStringLiteral("u")};
        QTest::newRow("catálogo inexistente")
            << QStringList{QStringLiteral("--catalogue"), QStringLiteral("/no/existe.json")};
    }

    void ejecutableArgumentosInvalidos() {
        QFETCH(QStringList, argumentos);
        QProcess proceso;
        proceso.start(QStringLiteral(KD562_GATEWAY_SIM_EXE), argumentos);
        QVERIFY(proceso.waitForFinished(10000));
        QCOMPARE(proceso.exitStatus(), QProcess::NormalExit);
        QCOMPARE(proceso.exitCode(), 2);
        QVERIFY(proceso.readAllStandardOutput().isEmpty());
        const QByteArray error = proceso.readAllStandardError();
        QVERIFY(!error.trimmed().isEmpty());
        QCOMPARE(error.trimmed().count('\n'), 0);
    }
};

QTEST_GUILESS_MAIN(TstClienteServicio)
#include "tst_clienteservicio.moc"
