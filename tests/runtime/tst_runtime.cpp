#include "BaseTemporal.h"
#include "component/Publico.h"
#include "controls/ImageList.h"
#include "controls/ListView.h"
#include "runtime/Cifrado.h"
#include "runtime/Conexion.h"
#include "runtime/Dialecto.h"
#include "runtime/Error.h"
#include "runtime/Funciones.h"
#include "runtime/MensajesConsola.h"
#include "runtime/MensajesVentana.h"
#include "runtime/Productos.h"
#include "runtime/Valores.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <functional>

using namespace corvanta;

namespace {

// The description of the Error that paso raises, or "sin error".
QString ErrorDe(const std::function<void()>& paso) {
    try {
        paso();
    } catch (const Error& e) {
        return e.Descripcion();
    }
    return QStringLiteral("sin error");
}

QString Cifra(const QString& texto) {
    Cifrado cifrado;
    cifrado.setLlave(kd562::LlaveCifrado);
    return cifrado.Transforma(texto);
}

// The class of each UTF-16 unit, which the cipher keeps: alphabet, other BMP, surrogate.
QString Clases(const QString& texto) {
    QString clases;
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        const bool alfabeto = (u >= 0x20 && u <= 0x7E) || (u >= 0xA1 && u <= 0xFF && u != 0xAD);
        clases.append(c.isSurrogate() ? u's' : alfabeto ? u'a' : u'b');
    }
    return clases;
}

} // namespace

class TstRuntime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        KD562_SALTA_SIN_SERVIDOR();
        QLocale::setDefault(QLocale::c());
    }

    void transaccionCubreCadaReferencia() {
        prueba::BaseTemporal base;
        Conexion conexion;
        conexion.Cnn().BeginTrans();
        conexion.Cnn().Execute("INSERT INTO Producto (Pr_Cve_Producto) VALUES ('X1')");
        Conexion otra;
        QVERIFY(otra.Cnn().EnTransaccion());
        QCOMPARE(base.Entero("SELECT COUNT(*) FROM Producto"), 1);
        otra.Cnn().RollbackTrans();
        QCOMPARE(base.Entero("SELECT COUNT(*) FROM Producto"), 0);
        QVERIFY(!conexion.Cnn().EnTransaccion());
    }

    void registros() {
        prueba::BaseTemporal base;
        base.AgregaServicio("LUZ01", "Pago de luz", "SERVICIOS", 0, QString(), QString());
        base.AgregaServicio("AGU01", "Agua", "SERVICIOS", 0, QString(), QString());
        // A field is found by the name the statement gave it, whatever case the engine uses.
        Recordset rs = base.Cnn().Execute("SELECT Psp_Descripcion AS Descripción FROM "
                                          "Pos_Servicio_Producto ORDER BY Descripción");
        QCOMPARE(rs.FieldName(0), "Descripción");
        QCOMPARE(Texto(rs.Fields("Descripción")), "Agua");
        QCOMPARE(NombresComoEnSentencia({"servicio", "descripción", "psc_url", "psp_cve_producto"},
                                        "SELECT Psp_Cve_Producto AS Servicio, 'Total' AS \"x\", "
                                        "Psp_Descripcion AS Descripción FROM t"),
                 QStringList({"Servicio", "Descripción", "psc_url", "Psp_Cve_Producto"}));
        QVERIFY(ErrorDe([&] {
                    base.Cnn().Execute("SELECT * FROM NoExiste");
                }).contains("NoExiste", Qt::CaseInsensitive));
        rs = base.Cnn().Execute("SELECT NULL AS Nada, 5 AS Cinco");
        QCOMPARE(Concatena(rs.Fields("NADA")), QString());
        QCOMPARE(Texto(rs.Fields(1)), "5");
        Recordset cerrado = base.Cnn().Execute("SELECT 1 AS Uno");
        cerrado.Close();
        const QString numero = "No se encontró el campo número %1 en el conjunto de registros";
        const QString fin = "El registro actual no existe: el conjunto de registros %1 al final";
        const std::pair<std::function<void()>, QString> casos[] = {
            {[&] { Texto(rs.Fields("Nada")); }, "Uso no válido de Null"},
            {[&] { Doble(rs.Fields("nada")); }, "Uso no válido de Null"},
            {[&] { rs.Fields("Total"); },
             "No se encontró el campo \"Total\" en el conjunto de registros"},
            {[&] { rs.Fields(2); }, numero.arg(2)},
            {[&] { rs.Fields(-1); }, numero.arg(-1)},
            {[&] { rs.MoveNext(), rs.Fields(0); }, fin.arg("está")},
            {[&] { rs.MoveNext(); }, fin.arg("ya está")},
            {[&] { cerrado.Fields(0); },
             "Operación no permitida: el conjunto de registros está cerrado"}};
        for (const auto& [paso, esperado] : casos)
            QCOMPARE(ErrorDe(paso), esperado);
    }

    void aperturaRechazada() {
        const QString pg = QStringLiteral("Dirección de PostgreSQL no válida (se espera "
                                          "postgresql://USUARIO@SERVIDOR[:PUERTO]/BASE)");
        // Another scheme and a missing file: tst_kd562's "otro motor" and "sin base" rows.
        const std::pair<const char*, QString> casos[] = {
            {"postgresql://caja:Secreto99@127.0.0.1:1/corvanta",
             "La contraseña de PostgreSQL no se acepta en la dirección: use PGPASSWORD o "
             "~/.pgpass"},
            {"postgresql://caja@127.0.0.1:1/", pg},
            {"postgresql://caja@127.0.0.1:1/a/b", pg},
            {"postgresql:///corvanta", pg},
            {"postgresql://caja@127.0.0.1:1/c?schema=a;b", "Nombre de esquema no válido: a;b"},
            {"sqlite:", "Falta la ruta de la base de datos en sqlite:"}};
        for (const auto& [url, esperado] : casos)
            QCOMPARE(ErrorDe([&] { Connection::Abre(QString::fromUtf8(url), false); }), esperado);
    }

    void servidorSinCadenasConformes() {
        if (!prueba::EsPostgreSql())
            QSKIP("Solo en PostgreSQL");
        QUrl servidor(qEnvironmentVariable("KD562_PG_URL"));
        auto admin = Connection::Abre(servidor.toString());
        const QString base = QString("kd562_scs_%1").arg(QCoreApplication::applicationPid());
        admin->Execute("DROP DATABASE IF EXISTS " + base);
        admin->Execute("CREATE DATABASE " + base);
        admin->Execute("ALTER DATABASE " + base + " SET standard_conforming_strings = off");
        servidor.setPath("/" + base);
        const QString error = ErrorDe([&] { Connection::Abre(servidor.toString()); });
        admin->Execute("DROP DATABASE " + base);
        QCOMPARE(error, "El servidor PostgreSQL tiene standard_conforming_strings desactivado; "
                        "actívelo para usar esta base de datos");
    }

    void cifradoDeClaves() {
        // Passwords already stored were enciphered over the 189-character alphabet: they must
        // read back, so these outputs are the ones every earlier version wrote. The last one
        // holds the alphabet's edges: space, tilde, ¡, both sides of the soft hyphen, ÿ.
        const std::pair<QString, const char*> casos[] = {
            {"Clave#2026", "\x75\x6E\xEA\xB3\x7B\x49\xC1\x6E\x5F\x32"},
            {QString::fromLatin1(" ~\xA1\xAC\xAE\xFF ~\xA1\xAC\xAE\xFF"),
             "\xBB\x5C\xCC\x7C\x55\x4D\xD3\x20\xF2\xBE\xB9\x2E"}};
        for (const auto& [plano, cifrado] : casos) {
            QCOMPARE(Cifra(plano), QString::fromLatin1(cifrado));
            QCOMPARE(Cifra(QString::fromLatin1(cifrado)), plano);
        }
        // Without a key it still turns round.
        const Cifrado sinLlave;
        QCOMPARE(sinLlave.Transforma(sinLlave.Transforma("Clave#2026")), "Clave#2026");
        prueba::BaseTemporal base;
        QRandomGenerator azar(562);
        // The alphabet and its neighbours, the basic plane, the supplementary planes, all.
        for (const auto& [desde, hasta] :
             {std::pair{0x20u, 0x100u}, std::pair{0x1u, 0x10000u}, std::pair{0x10000u, 0x110000u},
              std::pair{0x1u, 0x110000u}}) {
            for (int vuelta = 0; vuelta < 3000; ++vuelta) {
                QString plano;
                for (int i = azar.bounded(0, 24); i > 0;) {
                    const char32_t c = azar.bounded(desde, hasta);
                    if (QChar::isSurrogate(c) || QChar::isNonCharacter(c))
                        continue;
                    plano.append(QString::fromUcs4(&c, 1));
                    --i;
                }
                const QString cifrado = Cifra(plano);
                QCOMPARE(Clases(cifrado), Clases(plano));
                QVERIFY(EsTextoGuardable(cifrado));
                QCOMPARE(Cifra(cifrado), plano);
                // A character may meet itself at one position, but no class passes as it is.
                if (plano.size() >= 4)
                    QVERIFY(cifrado != plano);
                if (vuelta >= 50)
                    continue;
                // Both engines keep the enciphered text exactly, written as the dialog does.
                base.Ejecuta("DELETE FROM Pos_Servicio_Configuracion");
                base.Cnn().Execute("INSERT INTO Pos_Servicio_Configuracion(Psc_Password) VALUES('" +
                                   Comillas(cifrado) + "') ");
                QCOMPARE(base.Volcado({"SELECT Psc_Password FROM Pos_Servicio_Configuracion"}),
                         cifrado);
            }
        }
    }

    void valores() {
        const QLocale es(QLocale::Spanish, QLocale::Spain);
        for (const auto& [numero, regional, sql] :
             {std::tuple{20.0, "20", "20"}, std::tuple{12.5, "12,5", "12.5"},
              std::tuple{100.125, "100,125", "100.125"},
              std::tuple{1234567.0, "1234567", "1234567"}, std::tuple{-3.75, "-3,75", "-3.75"},
              std::tuple{0.0, "0", "0"}}) {
            QCOMPARE(FormatoGeneral(numero, es), QString::fromUtf8(regional));
            QCOMPARE(NumeroSQL(numero), QString::fromUtf8(sql));
        }

        // Read under regional settings with a decimal comma (true) or a point.
        const QString no = "No coinciden los tipos: \"%1\" no es un número";
        for (const auto& [valor, coma, esperado] :
             {std::tuple{QVariant(" 100 "), false, QString("100")},
              std::tuple{QVariant("12.5"), true, QString("12.5")},
              std::tuple{QVariant("12,5"), true, QString("12.5")},
              std::tuple{QVariant(-3.25), false, QString("-3.25")},
              std::tuple{QVariant(7), false, QString("7")},
              std::tuple{QVariant("1,000"), false, no.arg("1,000")},
              std::tuple{QVariant("1.000,5"), true, no.arg("1.000,5")},
              std::tuple{QVariant(true), false, no.arg("true")},
              std::tuple{QVariant("1e999"), false, no.arg("1e999")}}) {
            QLocale::setDefault(coma ? es : QLocale::c());
            QString leido;
            const QString error = ErrorDe([&] { leido = NumeroSQL(Doble(valor)); });
            QLocale::setDefault(QLocale::c());
            QCOMPARE(leido.isEmpty() ? error : leido, esperado);
        }

        const char32_t planoUnoFinal = 0x1FFFF;
        const QString rechazo = "La contraseña tiene caracteres que no se pueden guardar (NUL, "
                                "no caracteres Unicode o sustitutos sueltos)";
        const QString x = "x";
        for (const auto& [texto, guardable] :
             {std::pair{QString("Pago de luz\tñ"), true}, std::pair{QString("Recarga 😀"), true},
              std::pair{QString(), true}, std::pair{QChar(0xD83D) + x, false},
              std::pair{x + QChar(0xD83D), false}, std::pair{x + QChar(0xDE00), false},
              std::pair{x + QChar(0) + x, false}, std::pair{x + QChar(0xFFFF), false},
              std::pair{QString(QChar(0xFDD0)), false},
              std::pair{QString::fromUcs4(&planoUnoFinal, 1), false}}) {
            QCOMPARE(EsTextoGuardable(texto), guardable);
            QCOMPARE(ErrorDe([&] { Cifra(texto); }), guardable ? "sin error" : rechazo);
        }
    }

    void guardaProducto() {
        prueba::BaseTemporal base("CAJERO7");
        base.AgregaProducto("EXISTE", "Existente");
        Productos productos;
        DatosProducto datos;
        // An empty description is refused by the download's own check (tst_descarga).
        for (const auto& [clave, nuevo, mensaje] :
             {std::tuple{"NOEXISTE", false,
                         "No existe un producto con la clave NOEXISTE para "
                         "modificar"},
              std::tuple{"  ", true, "La clave del producto no puede estar vacía"},
              std::tuple{"EXISTE", true, "Ya existe un producto con la clave EXISTE"}}) {
            datos.Clave = QString::fromUtf8(clave);
            datos.Descripcion = "Algo";
            bool bNuevo = nuevo;
            QVERIFY(!productos.GuardaProducto(datos, bNuevo));
            QCOMPARE(productos.MensajeError(), QString::fromUtf8(mensaje));
        }
        const QStringList consulta = {"SELECT Pr_Cve_Producto, Pr_Descripcion, Pr_Precio, "
                                      "Pr_Unidad, Oper_Alta, Oper_Ult_Modif, Fecha_Alta FROM "
                                      "Producto ORDER BY 1"};
        const QString existe = "EXISTE|Existente|||||";
        QCOMPARE(base.Volcado(consulta), existe);

        datos = {};
        datos.Clave = "100ASL";
        datos.Descripcion = "Paquete O'Brien";
        datos.Monto = 100;
        bool nuevo = true;
        QVERIFY(productos.GuardaProducto(datos, nuevo));
        const QString alta = base.Volcado(consulta).section('\n', 0, 0).section('|', 6);
        QVERIFY(QDateTime::fromString(alta, Qt::ISODate).isValid());
        QCOMPARE(base.Volcado(consulta),
                 "100ASL|Paquete O'Brien|100|SERVICIO|CAJERO7|CAJERO7|" + alta + "\n" + existe);

        base.Ejecuta("UPDATE Producto SET Oper_Ult_Modif = 'OTRO' WHERE Pr_Cve_Producto = "
                     "'100ASL'");
        datos.Descripcion = "Paquete Amigo";
        datos.Monto = 150;
        nuevo = false;
        QVERIFY(productos.GuardaProducto(datos, nuevo));
        QCOMPARE(base.Volcado(consulta),
                 "100ASL|Paquete Amigo|150|SERVICIO|CAJERO7|CAJERO7|" + alta + "\n" + existe);
    }

    // Headings and refilling are seen through the screen (tst_descarga): here the cells and
    // the marks, with an error note in lower case; then Busqueda.
    void listaYBusqueda() {
        prueba::BaseTemporal base;
        ListView lista;
        ImageList imagenes;
        imagenes.Agrega(QPixmap(16, 16));
        imagenes.Agrega(QPixmap(16, 16));
        lista.setSmallIcons(&imagenes);
        QVERIFY(Funciones().LlenaLista(
            base.Cnn().Execute("SELECT 'A' AS Uno, 12.5 AS Dos, NULL AS Nota UNION ALL SELECT 'B', "
                               "3, 'error: sin saldo' UNION ALL SELECT 'C', 4, 'Disponible' "
                               "ORDER BY Uno"),
            lista));
        QStringList vista;
        for (int i = 1; i <= lista.ListItemsCount(); ++i)
            vista.append(QStringList({lista.ItemText(i), lista.SubItem(i, 1), lista.SubItem(i, 2),
                                      QString::number(lista.SmallIcon(i))})
                             .join('|'));
        QCOMPARE(vista, QStringList({"A|12.5||0", "B|3|error: sin saldo|2", "C|4|Disponible|1"}));
        QVERIFY(!lista.ListItem(3)->icon(0).isNull());
        // Busqueda, with a quote in the value.
        base.AgregaProducto("O'Brien", "Irlandes");
        Funciones funciones;
        const QString clave = "Pr_Cve_Producto", corta = "Pr_Descripcion_Corta";
        QCOMPARE(funciones.Busqueda("Producto", clave, "O'Brien", corta), "Irlandes");
        // The condition is kept: no row passes it.
        QCOMPARE(funciones.Busqueda("Producto", corta, "Irlandes", clave, 1,
                                    "Pr_Cve_Producto <> 'O''Brien'", clave, "ninguno"),
                 "ninguno");
    }

    void cajasDeMensaje() {
        QWidget dueno;
        dueno.show();
        for (const auto& [estilo, boton, icono, respuesta] :
             {std::tuple{16, "Aceptar", QMessageBox::Critical, 1},
              std::tuple{48, "Aceptar", QMessageBox::Warning, 1},
              std::tuple{64, "Aceptar", QMessageBox::Information, 1},
              std::tuple{36, "Sí", QMessageBox::Question, 6},
              std::tuple{36, "No", QMessageBox::Question, 7}}) {
            const Mensaje mensaje{.texto = "Primera línea\r\nSegunda",
                                  .estilo = estilo,
                                  .titulo = "Título",
                                  .propietario = &dueno,
                                  .modulo = "KD562",
                                  .idError = "ERR-ID:7500002"};
            QString visto;
            // The user answers the box while it is open.
            QTimer::singleShot(0, [&] {
                auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!caja || caja->parentWidget() != &dueno)
                    return;
                visto = QStringList({caja->windowTitle(), caja->text(), caja->informativeText(),
                                     QString::number(caja->icon())})
                            .join('|');
                for (QAbstractButton* b : caja->buttons())
                    if (b->text() == QString::fromUtf8(boton))
                        b->click();
            });
            QCOMPARE(MensajesVentana().Muestra(mensaje), respuesta);
            QCOMPARE(visto, "Título|Primera línea\r\nSegunda|KD562  ERR-ID:7500002|" +
                                QString::number(icono));
        }
    }

    void consolaUnaLinea() {
        Mensaje mensaje{.texto = "CargaDatos()\r\nNo hay\ttabla\ren\nla base",
                        .estilo = 16,
                        .titulo = "Corvanta",
                        .propietario = {},
                        .modulo = "KD562",
                        .idError = "ERR-ID:7500015"};
        QCOMPARE(MensajesConsola::Linea(mensaje), "[CRITICO] Corvanta: CargaDatos()\\nNo hay "
                                                  "tabla\\nen\\nla base (KD562) ERR-ID:7500015");
        // Every character of the Basic Multilingual Plane in a title and a text, after a
        // backslash: a control character is written as \xHH, a line separator or a
        // bidirectional control as \u{HHHH}, nothing else changes, and the message stays one
        // line that reads in the order it was written.
        for (char16_t c = 0; c < 0xFFFF; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            mensaje.titulo = QString(QChar(c));
            mensaje.texto = "\\" + QString(QChar(c)) + "z";
            const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
            const bool separaOInvierte = c == 0x2028 || c == 0x2029 ||
                                         (c >= 0x202A && c <= 0x202E) ||
                                         (c >= 0x2066 && c <= 0x2069);
            const QString visto = c == u'\r' || c == u'\n' ? "\\n"
                                  : c == u'\t'             ? " "
                                  : control         ? QString::asprintf("\\x%02X", unsigned(c))
                                  : separaOInvierte ? QString::asprintf("\\u{%04X}", unsigned(c))
                                                    : QString(QChar(c));
            QCOMPARE(MensajesConsola::Linea(mensaje),
                     "[CRITICO] " + visto + ": \\" + visto + "z (KD562) ERR-ID:7500015");
        }
    }
};

QTEST_MAIN(TstRuntime)
#include "tst_runtime.moc"
