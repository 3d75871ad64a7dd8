// Faults during a download: the reply breaks on the wire, the database refuses a statement
// or stays locked. Whatever breaks: one critical report after the question, within the
// client's limits, and the tables exactly as they were. And a TLS server no authority vouches
// for gets nothing at all.
#include "PantallaDePrueba.h"

#include <QElapsedTimer>
#include <QtTest>
#include <httplib.h>
#include <sys/resource.h>
#include <thread>

using namespace corvanta;
using simulador::Configuracion;

Q_DECLARE_METATYPE(Configuracion)

class TstFallas : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        KD562_SALTA_SIN_SERVIDOR();
        ClienteServicio::setLimitesPorOmisionMs(2000, 3000); // a stalled reply ends quickly
    }

    void falla_data() {
        QTest::addColumn<Configuracion>("configuracion");
        QTest::addColumn<QString>("sql");   // before the download; "bloqueo…": another terminal
        QTest::addColumn<QString>("texto"); // of the report; %1 is the simulator's port
        QTest::addColumn<QString>("idError");
        QTest::addColumn<int>("memoriaMiB"); // address space the download may add; 0: no cap
        Configuracion c = prueba::ConCatalogo(prueba::Catalogo(200));
        auto fila = [&](const char* nombre, const QString& sql, const QString& texto,
                        const char* id = "ERR-ID:7500002", int mib = 0) {
            QTest::newRow(nombre) << c << sql << texto << QString(id) << mib;
        };
        const QString perdida = "Se perdió la conexión con el servidor del servicio (127.0.0.1:%1) "
                                "antes de recibir la respuesta completa.";
        c.corte = Configuracion::Corte::Reinicio;
        fila("reinicio a mitad del cuerpo", "", perdida, "");
        c.corte = Configuracion::Corte::CuerpoCorto;
        fila("cuerpo más corto que su longitud", "", perdida, "");
        c.corte = Configuracion::Corte::Estancado;
        fila("cuerpo detenido", "",
             "El servicio comenzó a responder pero la respuesta no llegó completa dentro del "
             "tiempo límite de 3 s.",
             "");
        c.corte = Configuracion::Corte::Ninguno;
        c.estadoHttp = 308;
        c.redireccion = "https://cajero:Clave-9@pasarela.invalid:8443/ws?token=x#a";
        fila("redirección", "",
             "El servidor del servicio respondió con una redirección (estado HTTP 308) a "
             "«https://pasarela.invalid:8443/ws»; las redirecciones no se siguen. Revise la URL "
             "configurada.",
             "");
        c = Configuracion();
#ifdef KD562_SANITIZE // the sanitizers' shadow memory cannot live under an address-space cap
        c.objetosVacios = 1'000'000;
        const int mib = 0;
#else // as many as fit under the size cap, in far less memory than a planned row each
        c.objetosVacios = 11'000'000;
        const int mib = 768;
#endif
        fila("objetos vacíos", "", "La respuesta del servicio no contiene el miembro «PRODUCTO».",
             "ERR-ID:7500002", mib);
        // SQLite only from here on. V1 is sent again, so the product Viejo is updated.
        QJsonArray diez = prueba::Catalogo(10);
        diez.append(prueba::Servicio("V1", "Viejo", "SERVICIOS", 10));
        c = prueba::ConCatalogo(diez);
        for (const char* cuando :
             {"INSERT ON Pos_Servicio_Producto WHEN (SELECT COUNT(*) FROM Pos_Servicio_Producto) "
              ">= 2",
              "INSERT ON Producto WHEN NEW.Pr_Cve_Producto = '16ATT'", "UPDATE ON Producto",
              "DELETE ON Pos_Servicio_Producto"})
            fila(cuando,
                 QStringLiteral("CREATE TRIGGER f BEFORE %1 BEGIN SELECT RAISE(ABORT, "
                                "'falla inyectada'); END")
                     .arg(cuando),
                 "falla inyectada");
        // Another terminal reads in an open transaction: writing may proceed, the commit not.
        fila("commit bloqueado", "bloqueo BEGIN", "tiene ocupada la base de datos");
        fila("bloqueo largo", "bloqueo BEGIN EXCLUSIVE", "tiene ocupada la base de datos");
    }
    void falla() {
        QFETCH(Configuracion, configuracion);
        QFETCH(QString, sql);
        QFETCH(QString, texto);
        QFETCH(QString, idError);
        QFETCH(int, memoriaMiB);
        if (!sql.isEmpty() && prueba::EsPostgreSql())
            QSKIP("Disparadores y bloqueos de SQLite");
        prueba::PantallaDePrueba t(configuracion);
        t.CatalogoViejo();
        t.Muestra();
        const QStringList antes = t.Filas();
        std::unique_ptr<Connection> otra;
        if (sql.startsWith("bloqueo")) {
            t.Cnn().setEsperaMs(200);
            otra = t.OtraConexion();
            otra->Execute(sql.mid(8));
            otra->Execute("SELECT COUNT(*) FROM Pos_Servicio_Producto");
        } else if (!sql.isEmpty()) {
            t.Ejecuta(sql);
        }
        QElapsedTimer reloj;
        reloj.start();
        rlimit anterior{};
        getrlimit(RLIMIT_AS, &anterior);
        if (memoriaMiB > 0) { // the address space in use, as the kernel tells, plus the budget
            QFile estado("/proc/self/status");
            QVERIFY(estado.open(QIODevice::ReadOnly));
            const QByteArray e = estado.readAll();
            rlimit limite = anterior;
            limite.rlim_cur =
                rlim_t((e.mid(e.indexOf("VmSize:") + 7).trimmed().split(' ')[0].toLongLong() +
                        memoriaMiB * 1024) *
                       1024);
            QCOMPARE(setrlimit(RLIMIT_AS, &limite), 0);
        }
        t.Descarga();
        setrlimit(RLIMIT_AS, &anterior);
        QVERIFY2(reloj.elapsed() < 3000 + 5000, qPrintable(QString::number(reloj.elapsed())));
        if (otra)
            otra->Execute("ROLLBACK");
        QVERIFY(t.Intacta(antes));
        // The question (not even asked while the count is locked out), the one about the
        // plan's changes when the failure comes at the writes, then the report.
        const bool excluida = sql.endsWith("EXCLUSIVE");
        const bool alEscribir = sql.startsWith("CREATE") || sql == "bloqueo BEGIN";
        QCOMPARE(t.Mensajes().Cuenta(), excluida ? 1 : alEscribir ? 3 : 2);
        QCOMPARE(t.Simulador().Peticiones(), excluida ? 0 : 1);
        const Mensaje& informe = t.Mensajes().Ultimo();
        QCOMPARE(prueba::Firma(informe), "16|Controles_B1Click()|" + idError + "|KD562");
        texto.replace("%1", QString::number(t.Simulador().Puerto()));
        QVERIFY2(informe.texto.contains(texto), qPrintable(informe.texto));
        QCOMPARE(t.Total(), "Total: 2");
        if (otra) { // once the other terminal is gone the same download goes through
            t.Descarga();
            QCOMPARE(t.Mensajes().Cuenta(), 2);
            QCOMPARE(t.Total(), "Total: 11");
        }
    }

    void certificadoInvalidoRechazado() {
        // A self-signed certificate for 127.0.0.1.
        EVP_PKEY* clave = EVP_RSA_gen(2048);
        X509* x509 = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
        X509_gmtime_adj(X509_getm_notBefore(x509), 0);
        X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
        X509_set_pubkey(x509, clave);
        X509_NAME_add_entry_by_txt(X509_get_subject_name(x509), "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(x509, X509_get_subject_name(x509));
        X509_sign(x509, clave, EVP_sha256());
        httplib::SSLServer servidor(x509, clave);
        X509_free(x509);
        EVP_PKEY_free(clave);
        QVERIFY(servidor.is_valid());
        std::atomic<int> peticiones = 0;
        servidor.Post(".*", [&](const httplib::Request&, httplib::Response& r) {
            ++peticiones;
            r.set_content(R"({"code":200,"message":"OK","result":[]})", "application/json");
        });
        const int puerto = servidor.bind_to_any_port("127.0.0.1");
        std::thread hilo([&] { servidor.listen_after_bind(); });
        ClienteServicio cliente;
        cliente.setURL(QStringLiteral("https://127.0.0.1:%1/wsService").arg(puerto));
        cliente.setPassword("Secreto-TLS-1");
        ParametrosConsulta parametros;
        Respuesta respuesta;
        const bool aceptada = cliente.ConsultaProductos(parametros, respuesta);
        servidor.stop();
        hilo.join();
        QVERIFY(puerto > 0 && !aceptada);
        QCOMPARE(peticiones.load(), 0); // nothing, the password least of all, was sent
        QVERIFY(!cliente.UltimoError().contains("Secreto-TLS-1"));
        QVERIFY2(cliente.UltimoError().contains("certificado", Qt::CaseInsensitive),
                 qPrintable(cliente.UltimoError()));
    }
};

QTEST_MAIN(TstFallas)
#include "tst_fallas.moc"
