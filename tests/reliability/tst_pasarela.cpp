#include "BaseTemporal.h"
#include "SimuladorPasarela.h"
#include "catalogue/frmKD562.h"
#include "component/Publico.h"
#include "gateway/ClienteServicio.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QToolButton>
#include <QtTest>

#include <sys/resource.h>

using namespace corvanta;
using kd562::frmKD562;
using simulador::Configuracion;
using Corte = simulador::Configuracion::Corte;

Q_DECLARE_METATYPE(simulador::Configuracion)

namespace {

// Shortened for every client the screen creates, so a stalled reply ends quickly.
constexpr long kTotalMs = 3000;

// Caps the process's address space at its present size plus a budget while it lives.
class LimiteMemoria {
public:
    explicit LimiteMemoria(qint64 mib) {
        getrlimit(RLIMIT_AS, &mAnterior);
        if (mib <= 0)
            return;
        QFile estado(QStringLiteral("/proc/self/status"));
        if (!estado.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray& linea : estado.readAll().split('\n')) {
            if (linea.startsWith("VmSize:")) {
                rlimit limite = mAnterior;
                limite.rlim_cur =
                    rlim_t(linea.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024 +
                           mib * 1024 * 1024);
                mActivo = setrlimit(RLIMIT_AS, &limite) == 0;
            }
        }
    }
    ~LimiteMemoria() {
        if (mActivo)
            setrlimit(RLIMIT_AS, &mAnterior);
    }
    LimiteMemoria(const LimiteMemoria&) = delete;
    LimiteMemoria& operator=(const LimiteMemoria&) = delete;
    bool Activo() const { return mActivo; }

private:
    rlimit mAnterior{};
    bool mActivo = false;
};

frmKD562& Pantalla() {
    return frmKD562::Instancia();
}

QJsonArray Catalogo() {
    QJsonArray catalogo;
    for (int i = 0; i < 200; ++i)
        catalogo.append(QJsonObject{{"PRODUCTO", QStringLiteral("N%1").arg(i)},
                                    {"DESCRIPCION", QStringLiteral("Recarga %1").arg(i)},
                                    {"GRUPO", "TAE"},
                                    {"MONTO", 10 * (i + 1)},
                                    {"OBSERVACION", ""}});
    return catalogo;
}

} // namespace

class TstPasarela : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        KD562_SALTA_SIN_SERVIDOR();
        kd562::Main();
        ClienteServicio::setLimitesPorOmisionMs(2000, kTotalMs);
    }
    void cleanup() { Pantalla().Unload(); }
    void respuestaRota_data();
    void respuestaRota();
};

void TstPasarela::respuestaRota_data() {
    QTest::addColumn<Configuracion>("configuracion");
    QTest::addColumn<QString>("texto"); // %1 is the simulator's port
    QTest::addColumn<QString>("idError");
    QTest::addColumn<int>("memoriaMiB"); // address space the download may add; 0: no cap

    const QString perdida = QStringLiteral("Se perdió la conexión con el servidor del servicio "
                                           "(127.0.0.1:%1) antes de recibir la respuesta "
                                           "completa.");
    Configuracion c;
    c.catalogo = Catalogo();
    c.corte = Corte::Reinicio;
    QTest::newRow("reinicio a mitad del cuerpo") << c << perdida << QString() << 0;
    c.corte = Corte::CuerpoCorto;
    QTest::newRow("cuerpo más corto que su longitud") << c << perdida << QString() << 0;
    c.corte = Corte::Estancado;
    QTest::newRow("cuerpo detenido")
        << c
        << QStringLiteral("El servicio comenzó a responder pero la respuesta no llegó completa "
                          "dentro del tiempo límite de 3 s.")
        << QString() << 0;
    c.corte = Corte::Ninguno;

    Configuracion html = c;
    html.estadoHttp = 500;
    html.basura = "<html><head><title>500</title></head><body><h1>Error interno</h1></body>"
                  "</html>";
    QTest::newRow("estado 500 con página HTML")
        << html
        << QStringLiteral("El servidor del servicio respondió con el estado HTTP 500; no se pudo "
                          "obtener el catálogo.")
        << QString() << 0;

    Configuracion mismo = c;
    mismo.redireccion = QStringLiteral("/wsService/v2");
    QTest::newRow("redirección al mismo servidor")
        << mismo
        << QStringLiteral("El servidor del servicio respondió con una redirección (estado HTTP "
                          "302) a «http://127.0.0.1:%1/wsService/v2»; las redirecciones no se "
                          "siguen. Revise la URL configurada.")
        << QString() << 0;
    Configuracion otro = c;
    otro.estadoHttp = 308;
    otro.redireccion = QStringLiteral("https://cajero:Clave-9@pasarela.invalid:8443/ws?token=x#a");
    QTest::newRow("redirección a otro servidor")
        << otro
        << QStringLiteral("El servidor del servicio respondió con una redirección (estado HTTP "
                          "308) a «https://pasarela.invalid:8443/ws»; las redirecciones no se "
                          "siguen. Revise la URL configurada.")
        << QString() << 0;

    Configuracion enorme = c;
    enorme.excesoMiB = 40;
    QTest::newRow("cuerpo sobre el límite")
        << enorme
        << QStringLiteral("La respuesta del servicio supera el tamaño máximo permitido de 32 MiB.")
        << QString() << 0;

    Configuracion vacios = c;
    vacios.objetosVacios = 1'000'000;
    QTest::newRow("objetos vacíos")
        << vacios << QStringLiteral("La respuesta del servicio no contiene el miembro «PRODUCTO».")
        << QStringLiteral("ERR-ID:7500002") << 0;
#ifndef KD562_SANITIZE // the sanitizers' shadow memory cannot live under an address-space cap
    // As many as fit under the size cap, in far less address space than a planned row each.
    vacios.objetosVacios = 11'000'000;
    QTest::newRow("objetos vacíos hasta el límite de tamaño")
        << vacios << QStringLiteral("La respuesta del servicio no contiene el miembro «PRODUCTO».")
        << QStringLiteral("ERR-ID:7500002") << 768;
#endif
}

// Whatever breaks, the download ends in one critical message within the client's limits and
// leaves the shop's tables exactly as they were.
void TstPasarela::respuestaRota() {
    QFETCH(Configuracion, configuracion);
    QFETCH(QString, texto);
    QFETCH(QString, idError);
    QFETCH(int, memoriaMiB);
    simulador::SimuladorPasarela simulador(configuracion);
    const quint16 puerto = simulador.Inicia();
    QVERIFY(puerto != 0);
    prueba::BaseTemporal base;
    base.AgregaCuenta(simulador.URL(), QStringLiteral("cajero"), QStringLiteral("Clave-9"));
    base.AgregaProducto(QStringLiteral("VIEJO"), QStringLiteral("Viejo"));
    base.AgregaServicio(QStringLiteral("V"), QStringLiteral("Viejo"), QStringLiteral("TAE"), 1,
                        QString(), QStringLiteral("VIEJO"));
    const QStringList tablas{
        QStringLiteral("SELECT * FROM Pos_Servicio_Producto ORDER BY Psp_Cve_Producto"),
        QStringLiteral("SELECT * FROM Producto ORDER BY Pr_Cve_Producto")};
    const QString antes = base.Volcado(tablas);
    Pantalla().Show();
    base.Mensajes().Limpia();

    QElapsedTimer reloj;
    reloj.start();
    {
        const LimiteMemoria limite(memoriaMiB);
        QCOMPARE(limite.Activo(), memoriaMiB > 0);
        Pantalla().Controles->Boton(1)->click();
    }
    const qint64 transcurrido = reloj.elapsed();

    QCOMPARE(simulador.Peticiones(), 1);
    QCOMPARE(base.Mensajes().Cuenta(), 2); // the question, then the report
    const Mensaje& informe = base.Mensajes().Ultimo();
    QCOMPARE(informe.texto, texto.contains(QLatin1String("%1")) ? texto.arg(puerto) : texto);
    QCOMPARE(informe.estilo, 16);
    QCOMPARE(informe.titulo, QStringLiteral("Controles_B1Click()"));
    QCOMPARE(informe.idError, idError);
    QVERIFY(!base.Cnn().EnTransaccion());
    QCOMPARE(base.Volcado(tablas), antes);
    QCOMPARE(Pantalla().lbTotal->Caption(), QStringLiteral("Total: 1"));
    QVERIFY2(transcurrido < kTotalMs + 5000, qPrintable(QString::number(transcurrido)));
}

QTEST_MAIN(TstPasarela)
#include "tst_pasarela.moc"
