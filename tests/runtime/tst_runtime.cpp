#include "BaseTemporal.h"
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

using namespace corvanta;

class TstRuntime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { KD562_SALTA_SIN_SERVIDOR(); }
    void dialectoSeEjecuta_data();
    void dialectoSeEjecuta();
    void isnullSoloFueraDeComillas_data();
    void isnullSoloFueraDeComillas();
    void transaccionCubreCadaReferencia();
    void errorDelDriverLlevaSuMensaje();
    void nullNoSeConvierteEnTexto();
    void camposSinDistinguirMayusculas();
    void cifradoComoAntes_data();
    void cifradoComoAntes();
    void cifradoSobreTodoUnicode_data();
    void cifradoSobreTodoUnicode();
    void cifradoRechaza_data();
    void cifradoRechaza();
    void cifradoDependeDeLaLlave();
    void guardaProducto();
    void guardaProductoRechaza_data();
    void guardaProductoRechaza();
    void llenaLista();
    void busquedaConComilla();
    void formatoGeneral_data();
    void formatoGeneral();
    void dobleDeTexto_data();
    void dobleDeTexto();
    void textoGuardable_data();
    void textoGuardable();
    void dialectoPostgreSql();
    void direccionConClaveRechazada();
    void servidorSinCadenasConformes();
    void cajasDeMensaje_data();
    void cajasDeMensaje();
    void consolaUnaLinea();
};

void TstRuntime::dialectoSeEjecuta_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("isnull de count") << "SELECT ISNULL(COUNT(Psp_Cve_Producto),0) as Cont FROM "
                                        "Pos_Servicio_Producto "
                                     << "Cont"
                                     << "2";
    QTest::newRow("alias acentuado")
        << "SELECT Psp_Descripcion AS Descripción FROM Pos_Servicio_Producto ORDER BY "
           "Descripción"
        << "Descripción"
        << "Agua";
    QTest::newRow("inner join y order by alias")
        << "SELECT Psp_Cve_Producto AS Servicio, Pr_Descripcion_Corta AS Producto FROM "
           "Pos_Servicio_Producto INNER JOIN Producto ON Producto.Pr_Cve_Producto = "
           "Pos_Servicio_Producto.Pr_Cve_Producto ORDER BY Servicio"
        << "Producto"
        << "Luz corta";
    QTest::newRow("comilla pegada a WHERE")
        << "SELECT Psp_Grupo FROM Pos_Servicio_Producto WHERE Psp_Cve_Producto = 'LUZ01'AND "
           "Psp_Monto = 0"
        << "Psp_Grupo"
        << "SERVICIOS";
}

void TstRuntime::dialectoSeEjecuta() {
    QFETCH(QString, sql);
    QFETCH(QString, campo);
    QFETCH(QString, esperado);
    prueba::BaseTemporal base;
    base.AgregaProducto(QStringLiteral("Pago de lu"), QStringLiteral("Luz corta"));
    base.AgregaServicio(QStringLiteral("LUZ01"), QStringLiteral("Pago de luz"),
                        QStringLiteral("SERVICIOS"), 0, QString(), QStringLiteral("Pago de lu"));
    base.AgregaServicio(QStringLiteral("AGU01"), QStringLiteral("Agua"),
                        QStringLiteral("SERVICIOS"), 0, QString(), QString());
    Conexion conexion;
    Recordset rs = conexion.Cnn().Execute(sql, -1);
    QVERIFY(!rs.Eof());
    QCOMPARE(Texto(rs.Fields(campo)), esperado);
    QCOMPARE(rs.FieldName(0).isEmpty(), false);
}

void TstRuntime::isnullSoloFueraDeComillas_data() {
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("salida");
    QTest::newRow("funcion") << "SELECT ISNULL(a,0)"
                             << "SELECT IFNULL(a,0)";
    QTest::newRow("minusculas y blanco") << "select isnull (a, 0)"
                                         << "select IFNULL (a, 0)";
    QTest::newRow("dentro de texto") << "SELECT 'ISNULL(x)' , ISNULL(b,1)"
                                     << "SELECT 'ISNULL(x)' , IFNULL(b,1)";
    QTest::newRow("comilla doblada") << "SELECT 'O''ISNULL(' || ISNULL(c,2)"
                                     << "SELECT 'O''ISNULL(' || IFNULL(c,2)";
    QTest::newRow("operador postfijo") << "SELECT a ISNULL FROM t"
                                       << "SELECT a ISNULL FROM t";
    QTest::newRow("otro nombre") << "SELECT MYISNULL(a)"
                                 << "SELECT MYISNULL(a)";
    // The engines read '$' and any non-ASCII character as part of a name, and only ASCII
    // blanks as blanks.
    QTest::newRow("dolar en el nombre") << "SELECT a$ISNULL(1), $ISNULL(2)"
                                        << "SELECT a$ISNULL(1), $ISNULL(2)";
    QTest::newRow("no ascii delante") << "SELECT \u20acISNULL(1)"
                                      << "SELECT \u20acISNULL(1)";
    QTest::newRow("espacio no ascii") << "SELECT ISNULL\u00a0(1)"
                                      << "SELECT ISNULL\u00a0(1)";
    QTest::newRow("s larga") << "SELECT I\u017fNULL(1)"
                             << "SELECT I\u017fNULL(1)";
    QTest::newRow("blancos ascii") << "SELECT ISNULL\t\n(a,0)"
                                   << "SELECT IFNULL\t\n(a,0)";
}

void TstRuntime::isnullSoloFueraDeComillas() {
    QFETCH(QString, entrada);
    QFETCH(QString, salida);
    QCOMPARE(TraduceSQL(Motor::Sqlite, entrada), salida);
}

void TstRuntime::transaccionCubreCadaReferencia() {
    prueba::BaseTemporal base;
    Conexion conexion;
    QCOMPARE(&conexion.Cnn(), &conexion.Cnn());
    conexion.Cnn().BeginTrans();
    conexion.Cnn().Execute(QStringLiteral("INSERT INTO Producto (Pr_Cve_Producto) VALUES "
                                          "('X1')"));
    Conexion otra;
    otra.Cnn().Execute(QStringLiteral("DELETE FROM Pos_Servicio_Configuracion"));
    QCOMPARE(base.Entero(QStringLiteral("SELECT COUNT(*) FROM Producto")), 1);
    otra.Cnn().RollbackTrans();
    QCOMPARE(base.Entero(QStringLiteral("SELECT COUNT(*) FROM Producto")), 0);
    QVERIFY(!conexion.Cnn().EnTransaccion());
}

void TstRuntime::errorDelDriverLlevaSuMensaje() {
    prueba::BaseTemporal base;
    try {
        base.Cnn().Execute(QStringLiteral("SELECT * FROM TablaQueNoExiste"));
        QFAIL("la sentencia debió fallar");
    } catch (const Error& e) {
        QVERIFY2(e.Descripcion().contains(QStringLiteral("TablaQueNoExiste"), Qt::CaseInsensitive),
                 qPrintable(e.Descripcion()));
    }
}

void TstRuntime::nullNoSeConvierteEnTexto() {
    prueba::BaseTemporal base;
    Recordset rs = base.Cnn().Execute(QStringLiteral("SELECT NULL AS Nada, 5 AS Cinco"));
    QVERIFY(rs.Fields(QStringLiteral("Nada")).isNull());
    QVERIFY_THROWS_EXCEPTION(Error, Texto(rs.Fields(QStringLiteral("Nada"))));
    QVERIFY_THROWS_EXCEPTION(Error, Doble(rs.Fields(QStringLiteral("Nada"))));
    QCOMPARE(Concatena(rs.Fields(QStringLiteral("Nada"))), QString());
    QCOMPARE(Texto(rs.Fields(QStringLiteral("Cinco"))), QStringLiteral("5"));
    rs.MoveNext();
    QVERIFY(rs.Eof());
    QVERIFY_THROWS_EXCEPTION(Error, rs.Fields(QStringLiteral("Cinco")));
}

void TstRuntime::camposSinDistinguirMayusculas() {
    prueba::BaseTemporal base;
    Recordset rs = base.Cnn().Execute(QStringLiteral("SELECT 7 AS Cont"));
    QCOMPARE(rs.Fields(QStringLiteral("CONT")).toInt(), 7);
    QCOMPARE(rs.Fields(QStringLiteral("cont")).toInt(), 7);
    QVERIFY_THROWS_EXCEPTION(Error, rs.Fields(QStringLiteral("Total")));
}

void TstRuntime::cifradoComoAntes_data() {
    // Passwords already stored were enciphered over the 189-character alphabet: they must
    // read back, so these outputs are the ones every earlier version wrote.
    QTest::addColumn<QString>("plano");
    QTest::addColumn<QString>("esperado");
    QString alfabeto;
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        alfabeto.append(QChar(c));
    for (char16_t c = 0xA1; c <= 0xFF; ++c)
        if (c != 0xAD)
            alfabeto.append(QChar(c));
    QString alReves = alfabeto;
    std::reverse(alReves.begin(), alReves.end());
    QTest::newRow("clave") << QStringLiteral("Clave#2026")
                           << QString::fromLatin1("\x75\x6E\xEA\xB3\x7B\x49\xC1\x6E\x5F\x32");
    QTest::newRow("comilla") << QStringLiteral("it's") << QString::fromLatin1("\x4F\x66\x44\xB6");
    QTest::newRow("acentos")
        << QStringLiteral("contraseña'secreta")
        << QString::fromLatin1(
               "\x55\x6B\xDD\xB5\x6E\xEB\x5D\x39\xA2\xE7\x3D\xBA\x5F\x24\xE8\xCB\xFD\x6E");
    QTest::newRow("alfabeto")
        << alfabeto
        << QString::fromLatin1(
               "\xBB\xDC\x49\x26\xDF\x47\xCD\x77\x69\x3F\x3A\x22\xBB\x5A\x4C\x21\x61\xC1\x22\x39"
               "\xF5\x69\xC3\x6D\x69\x48\x3C\xB8\x6F\xE2\x3D\x3A\xB9\xD6\x27\x29\x3A\x5E\x51\xF5"
               "\x42\xE8\x42\x71\x28\xCD\xCA\xE5\x50\xBF\x61\xBB\xE1\x6F\xF7\xFF\x46\x49\xB7\xFD"
               "\x4C\xDE\x60\xB5\x2D\xB1\xEF\xF5\xCE\x7C\x23\xF0\xF8\x48\x5C\xBB\xCD\x72\x76\x75"
               "\x4D\x3F\xAC\x74\x7E\x6F\x61\x65\xC9\xE1\x69\x36\x3F\x54\xC8\xB8\x2A\xDD\xC8\xB9"
               "\xF1\xAA\xF7\xCC\xF0\x6F\x5E\xF8\x22\xC9\xE7\xCC\x3D\xF7\x53\x53\xF0\x35\x3F\x3A"
               "\x70\x54\xF2\x64\xF8\x6B\x3B\x78\x6D\xA5\x74\x6B\xFD\xF3\x4B\x2D\x3C\xD1\xB6\xAF"
               "\x3C\xD8\x5F\xFA\xBD\x62\x2F\xCF\xE1\xCC\x2F\x4F\xC0\xB7\x51\x68\x78\xFD\x27\x6D"
               "\x3C\x27\xA8\xA9\x69\x56\xD0\xB2\xFC\xEE\xE5\x38\x50\xC2\xA2\xE0\xFF\x44\xD7\x68"
               "\x28\xD9\x58\x6D\x4F\xCC\xD1\xB7\xBA");
    QTest::newRow("al reves")
        << alReves
        << QString::fromLatin1(
               "\xBC\xDF\x4E\x2D\xE8\x52\xDA\xA8\x7A\x52\x4F\x39\xD4\x75\x69\x40\xA4\xE4\x47\x60"
               "\x3E\xB7\xF0\xBF\xBD\x7B\x71\xEF\xCB\x3D\x7A\x79\xFA\x39\x6C\x70\xA5\xCC\xC1\x64"
               "\xB6\x5B\xBA\xEB\xA3\x48\x47\x64\xD4\x42\xE9\x42\x6A\xFD\xA6\xB1\xDA\xDF\x4C\xB7"
               "\xE8\x79\x20\x54\xD1\x54\xB7\xBF\x77\x4A\xD3\xC2\xCC\xFE\x34\x72\xA8\x50\x56\x57"
               "\x31\x25\x72\x5E\x6A\x5D\x51\x57\xBD\xD7\x61\x30\x3B\x52\xC8\xBA\x2E\xE3\xD0\xC3"
               "\xFD\xB9\x27\xDE\x24\xA7\x76\x32\x3E\xE7\x27\xEE\x61\x3D\x7B\x7D\x3C\x63\x6F\x6C"
               "\xC7\xAC\x4A\xC1\x54\xCC\x7B\xDD\xD4\xEC\xDF\xD8\x69\x61\xBE\xA1\xB3\x47\x2E\x29"
               "\xBB\x56\xE2\x7C\x41\xEB\xBA\x59\x6D\x5A\xC2\xE4\x54\x4D\xEC\x25\x37\xBE\xCA\x32"
               "\xE3\xD0\x51\x54\x38\x27\xA2\x64\xD3\xC7\xC0\xF5\x2F\xA2\x63\xC5\xE6\x2D\xC2\x55"
               "\xF7\xCA\x4B\x62\x46\xC5\xCC\xB4\xB9");
}

void TstRuntime::cifradoComoAntes() {
    QFETCH(QString, plano);
    QFETCH(QString, esperado);
    Cifrado cifrado;
    cifrado.setLlave(QStringLiteral("PaTiNoLuX"));
    QCOMPARE(cifrado.Transforma(plano), esperado);
    QCOMPARE(cifrado.Transforma(esperado), plano);
}

namespace {

enum Clase { ClaseAlfabeto, ClaseBmp, ClaseSuplementaria, ClaseCualquiera };

bool EnAlfabeto(char32_t c) {
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFF && c != 0xAD);
}

// One code point that a database keeps, drawn from the class.
char32_t PuntoAzar(QRandomGenerator& azar, Clase clase) {
    for (;;) {
        char32_t c = 0;
        switch (clase) {
        case ClaseAlfabeto:
            c = azar.bounded(0x20u, 0x100u);
            break;
        case ClaseBmp:
            c = azar.bounded(0x1u, 0x10000u);
            break;
        case ClaseSuplementaria:
            c = azar.bounded(0x10000u, 0x110000u);
            break;
        case ClaseCualquiera:
            c = azar.bounded(0x1u, 0x110000u);
            break;
        }
        const bool guardable = !QChar::isSurrogate(c) && !QChar::isNonCharacter(c);
        const bool enClase = clase == ClaseAlfabeto ? EnAlfabeto(c)
                             : clase == ClaseBmp    ? !EnAlfabeto(c)
                                                    : true;
        if (guardable && enClase)
            return c;
    }
}

// The class of each character, in UTF-16 units: what the cipher must keep.
QString Clases(const QString& texto) {
    QString clases;
    for (QChar c : texto)
        clases.append(c.isSurrogate()           ? QLatin1Char('s')
                      : EnAlfabeto(c.unicode()) ? QLatin1Char('a')
                                                : QLatin1Char('b'));
    return clases;
}

} // namespace

void TstRuntime::cifradoSobreTodoUnicode_data() {
    QTest::addColumn<int>("clase");
    QTest::newRow("alfabeto") << int(ClaseAlfabeto);
    QTest::newRow("resto del plano basico") << int(ClaseBmp);
    QTest::newRow("planos suplementarios") << int(ClaseSuplementaria);
    QTest::newRow("todo Unicode") << int(ClaseCualquiera);
}

void TstRuntime::cifradoSobreTodoUnicode() {
    QFETCH(int, clase);
    prueba::BaseTemporal base;
    Cifrado cifrado;
    cifrado.setLlave(QStringLiteral("PaTiNoLuX"));
    QRandomGenerator azar(562 + clase);
    QStringList cifrados;
    for (int vuelta = 0; vuelta < 3000; ++vuelta) {
        QString plano;
        const int largo = azar.bounded(0, 24);
        for (int i = 0; i < largo; ++i) {
            const char32_t c = PuntoAzar(azar, static_cast<Clase>(clase));
            plano.append(QString::fromUcs4(&c, 1));
        }
        const QString cifrado1 = cifrado.Transforma(plano);
        QCOMPARE(Clases(cifrado1), Clases(plano));
        QVERIFY(EsTextoGuardable(cifrado1));
        QCOMPARE(cifrado.Transforma(cifrado1), plano);
        // A character may meet itself at one position, but no class passes as it is.
        if (largo >= 4)
            QVERIFY(cifrado1 != plano);
        if (vuelta < 200)
            cifrados.append(cifrado1);
    }
    // Both engines keep the enciphered text exactly, written the way the dialog writes it.
    for (const QString& texto : cifrados) {
        base.Ejecuta(QStringLiteral("DELETE FROM Pos_Servicio_Configuracion"));
        base.Cnn().Execute(QStringLiteral("INSERT INTO Pos_Servicio_Configuracion(Psc_Password) "
                                          "VALUES('") +
                           Comillas(texto) + QStringLiteral("') "));
        QCOMPARE(base.Valor(QStringLiteral("SELECT Psc_Password FROM "
                                           "Pos_Servicio_Configuracion WHERE 1 = ?"),
                            {1})
                     .toString(),
                 texto);
    }
}

void TstRuntime::cifradoRechaza_data() {
    QTest::addColumn<QString>("texto");
    QTest::newRow("nulo") << QStringLiteral("ab") + QChar(0) + QStringLiteral("c");
    QTest::newRow("no caracter FFFF") << QStringLiteral("x") + QChar(0xFFFF);
    QTest::newRow("no caracter FDD0") << QString(QChar(0xFDD0));
    const char32_t planoUnoFinal = 0x1FFFF;
    QTest::newRow("no caracter 1FFFF") << QString::fromUcs4(&planoUnoFinal, 1);
    QTest::newRow("alto suelto") << QString(QChar(0xD83D)) + QStringLiteral("x");
    QTest::newRow("bajo suelto") << QStringLiteral("x") + QChar(0xDE00);
}

void TstRuntime::cifradoRechaza() {
    QFETCH(QString, texto);
    Cifrado cifrado;
    cifrado.setLlave(QStringLiteral("PaTiNoLuX"));
    QVERIFY_THROWS_EXCEPTION(Error, cifrado.Transforma(texto));
}

void TstRuntime::cifradoDependeDeLaLlave() {
    Cifrado a;
    a.setLlave(QStringLiteral("PaTiNoLuX"));
    Cifrado b;
    b.setLlave(QStringLiteral("OtraLlave"));
    const QString plano = QStringLiteral("contraseña'secreta");
    QVERIFY(a.Transforma(plano) != b.Transforma(plano));
    QVERIFY(b.Transforma(a.Transforma(plano)) != plano);
}

void TstRuntime::guardaProducto() {
    prueba::BaseTemporal base(QStringLiteral("CAJERO7"));
    Productos productos;
    DatosProducto datos;
    datos.Clave = QStringLiteral("100ASL");
    datos.ClaveCorta = QStringLiteral("100ASL");
    datos.Descripcion = QStringLiteral("Paquete O'Brien");
    datos.DescripcionCorta = QStringLiteral("Paquete O'Brien");
    datos.Monto = 100;
    bool nuevo = true;
    QVERIFY(productos.GuardaProducto(datos, nuevo));
    QCOMPARE(base.Valor(QStringLiteral("SELECT Pr_Descripcion FROM Producto WHERE "
                                       "Pr_Cve_Producto = '100ASL'"))
                 .toString(),
             QStringLiteral("Paquete O'Brien"));
    QCOMPARE(base.Valor(QStringLiteral("SELECT Oper_Alta FROM Producto")).toString(),
             QStringLiteral("CAJERO7"));
    const QString alta = base.Valor(QStringLiteral("SELECT Fecha_Alta FROM Producto")).toString();
    QVERIFY(QDateTime::fromString(alta, Qt::ISODate).isValid());

    datos.Descripcion = QStringLiteral("Paquete Amigo");
    datos.Monto = 150;
    nuevo = false;
    QVERIFY(productos.GuardaProducto(datos, nuevo));
    QCOMPARE(base.Entero(QStringLiteral("SELECT COUNT(*) FROM Producto")), 1);
    QCOMPARE(base.Valor(QStringLiteral("SELECT Pr_Precio FROM Producto")).toDouble(), 150.0);
    QCOMPARE(base.Valor(QStringLiteral("SELECT Oper_Ult_Modif FROM Producto")).toString(),
             QStringLiteral("CAJERO7"));
    QCOMPARE(base.Valor(QStringLiteral("SELECT Fecha_Alta FROM Producto")).toString(), alta);
}

void TstRuntime::guardaProductoRechaza_data() {
    QTest::addColumn<QString>("clave");
    QTest::addColumn<bool>("nuevo");
    QTest::newRow("modificar clave inexistente") << "NOEXISTE" << false;
    QTest::newRow("clave vacia") << "" << false;
    QTest::newRow("clave vacia nueva") << "" << true;
    QTest::newRow("crear clave existente") << "EXISTE" << true;
}

void TstRuntime::guardaProductoRechaza() {
    QFETCH(QString, clave);
    QFETCH(bool, nuevo);
    prueba::BaseTemporal base;
    base.AgregaProducto(QStringLiteral("EXISTE"), QStringLiteral("Existente"));
    Productos productos;
    DatosProducto datos;
    datos.Clave = clave;
    datos.Descripcion = QStringLiteral("Algo");
    QVERIFY(!productos.GuardaProducto(datos, nuevo));
    QVERIFY(!productos.MensajeError().isEmpty());
    QCOMPARE(base.Entero(QStringLiteral("SELECT COUNT(*) FROM Producto")), 1);
    QCOMPARE(base.Valor(QStringLiteral("SELECT Pr_Descripcion FROM Producto")).toString(),
             QStringLiteral("Existente"));
}

void TstRuntime::llenaLista() {
    prueba::BaseTemporal base;
    ListView lista;
    ImageList imagenes;
    imagenes.Agrega(QPixmap(16, 16));
    imagenes.Agrega(QPixmap(16, 16));
    lista.setSmallIcons(&imagenes);
    Funciones funciones;
    for (int vez = 0; vez < 2; ++vez) {
        Recordset rs = base.Cnn().Execute(QStringLiteral(
            "SELECT 'A' AS Uno, 12.5 AS Dos, NULL AS Nota UNION ALL "
            "SELECT 'B', 3, 'error: sin saldo' UNION ALL SELECT 'C', 4, 'Disponible' "
            "ORDER BY Uno"));
        QVERIFY(funciones.LlenaLista(rs, lista));
    }
    QCOMPARE(lista.ColumnCount(), 3);
    QCOMPARE(lista.ColumnHeader(1), QStringLiteral("Uno"));
    QCOMPARE(lista.ColumnHeader(3), QStringLiteral("Nota"));
    QCOMPARE(lista.ListItemsCount(), 3);
    QCOMPARE(lista.ItemText(1), QStringLiteral("A"));
    QCOMPARE(lista.SubItem(1, 1), FormatoGeneral(12.5));
    QCOMPARE(lista.SubItem(1, 2), QString());
    QCOMPARE(lista.SmallIcon(1), 0);
    QCOMPARE(lista.SmallIcon(2), 2);
    QCOMPARE(lista.SmallIcon(3), 1);
    QVERIFY(!lista.ListItem(3)->icon(0).isNull());
}

void TstRuntime::busquedaConComilla() {
    prueba::BaseTemporal base;
    base.AgregaProducto(QStringLiteral("O'Brien"), QStringLiteral("Irlandes"));
    Funciones funciones;
    const QString clave = QStringLiteral("O'Brien");
    QCOMPARE(funciones.Busqueda(QStringLiteral("Producto"), QStringLiteral("Pr_Cve_Producto"),
                                clave, QStringLiteral("Pr_Descripcion_Corta"), 0, QString(),
                                QString(), QString()),
             QStringLiteral("Irlandes"));
    QCOMPARE(funciones.Busqueda(QStringLiteral("Producto"), QStringLiteral("Pr_Cve_Producto"),
                                QStringLiteral("' OR '1'='1"), QStringLiteral("Pr_Cve_Producto")),
             QString());
    QCOMPARE(clave, QStringLiteral("O'Brien"));
}

void TstRuntime::formatoGeneral_data() {
    QTest::addColumn<double>("numero");
    QTest::addColumn<QString>("regional");
    QTest::addColumn<QString>("sql");
    QTest::newRow("entero") << 20.0 << "20"
                            << "20";
    QTest::newRow("fraccion") << 12.5 << "12,5"
                              << "12.5";
    QTest::newRow("tres decimales") << 100.125 << "100,125"
                                    << "100.125";
    QTest::newRow("grande sin grupos") << 1234567.0 << "1234567"
                                       << "1234567";
    QTest::newRow("negativo") << -3.75 << "-3,75"
                              << "-3.75";
    QTest::newRow("cero") << 0.0 << "0"
                          << "0";
}

void TstRuntime::formatoGeneral() {
    QFETCH(double, numero);
    QFETCH(QString, regional);
    QFETCH(QString, sql);
    QCOMPARE(FormatoGeneral(numero, QLocale(QLocale::Spanish, QLocale::Spain)), regional);
    QCOMPARE(NumeroSQL(numero), sql);
}

void TstRuntime::dobleDeTexto_data() {
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<bool>("coma"); // regional settings with a decimal comma
    QTest::addColumn<bool>("valido");
    QTest::addColumn<double>("numero");
    QTest::newRow("texto con blancos") << QVariant(" 100 ") << false << true << 100.0;
    QTest::newRow("punto") << QVariant("12.5") << true << true << 12.5;
    QTest::newRow("coma regional") << QVariant("12,5") << true << true << 12.5;
    QTest::newRow("separador de miles") << QVariant("1,000") << false << false << 0.0;
    QTest::newRow("miles con punto") << QVariant("1.000,5") << true << false << 0.0;
    QTest::newRow("logico") << QVariant(true) << false << false << 0.0;
    QTest::newRow("infinito") << QVariant("1e999") << false << false << 0.0;
    QTest::newRow("numero") << QVariant(-3.25) << false << true << -3.25;
}

void TstRuntime::dobleDeTexto() {
    QFETCH(QVariant, valor);
    QFETCH(bool, coma);
    QFETCH(bool, valido);
    QFETCH(double, numero);
    QLocale::setDefault(coma ? QLocale(QLocale::Spanish, QLocale::Spain) : QLocale::c());
    if (valido)
        QCOMPARE(Doble(valor), numero);
    else
        QVERIFY_THROWS_EXCEPTION(Error, Doble(valor));
    QLocale::setDefault(QLocale::c());
}

void TstRuntime::textoGuardable_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("guardable");
    QTest::newRow("comun") << QStringLiteral("Pago de luz\tñ") << true;
    QTest::newRow("par completo") << QStringLiteral("Recarga 😀") << true;
    QTest::newRow("alto suelto") << QString(QChar(0xD83D)) + QStringLiteral("x") << false;
    QTest::newRow("alto al final") << QStringLiteral("x") + QChar(0xD83D) << false;
    QTest::newRow("bajo suelto") << QString(QChar(0xDE00)) << false;
    QTest::newRow("nulo") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
    QTest::newRow("no caracter FFFF") << QString(QChar(0xFFFF)) << false;
    QTest::newRow("no caracter FDD0") << QString(QChar(0xFDD0)) << false;
    QTest::newRow("vacio") << QString() << true;
}

void TstRuntime::textoGuardable() {
    QFETCH(QString, texto);
    QFETCH(bool, guardable);
    QCOMPARE(EsTextoGuardable(texto), guardable);
}

void TstRuntime::dialectoPostgreSql() {
    QCOMPARE(
        TraduceSQL(Motor::PostgreSql,
                   QStringLiteral("SELECT ISNULL(COUNT(Psp_Cve_Producto),0) as Cont, 'ISNULL(x)'")),
        QStringLiteral("SELECT COALESCE(COUNT(Psp_Cve_Producto),0) as Cont, 'ISNULL(x)'"));
    const QString sql = QStringLiteral("SELECT Psp_Cve_Producto AS Servicio, Psp_Descripcion AS "
                                       "Descripción, 'Total' AS \"x\" FROM t");
    QCOMPARE(
        NombresComoEnSentencia({"servicio", "descripción", "psc_url", "psp_cve_producto"}, sql),
        QStringList({"Servicio", "Descripción", "psc_url", "Psp_Cve_Producto"}));
}

void TstRuntime::direccionConClaveRechazada() {
    try {
        Connection::Abre(QStringLiteral("postgresql://caja:Secreto99@127.0.0.1:1/corvanta"));
        QFAIL("una contraseña en la dirección debió rechazarse");
    } catch (const Error& e) {
        QVERIFY(!e.Descripcion().contains(QStringLiteral("Secreto99")));
        QVERIFY(e.Descripcion().contains(QStringLiteral("PGPASSWORD")));
    }
}

void TstRuntime::servidorSinCadenasConformes() {
    if (!prueba::EsPostgreSql())
        QSKIP("Solo en PostgreSQL");
    QUrl servidor(qEnvironmentVariable("KD562_PG_URL"));
    auto admin = Connection::Abre(servidor.toString());
    const QString base = QStringLiteral("kd562_scs_%1").arg(QCoreApplication::applicationPid());
    admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(base));
    admin->Execute(QStringLiteral("CREATE DATABASE %1").arg(base));
    admin->Execute(
        QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(base));
    servidor.setPath(QLatin1Char('/') + base);
    bool rechazada = false;
    try {
        Connection::Abre(servidor.toString());
    } catch (const Error& e) {
        rechazada = e.Descripcion().contains(QStringLiteral("standard_conforming_strings"));
    }
    admin->Execute(QStringLiteral("DROP DATABASE %1").arg(base));
    QVERIFY(rechazada);
}

void TstRuntime::cajasDeMensaje_data() {
    QTest::addColumn<int>("estilo");
    QTest::addColumn<QString>("boton");
    QTest::addColumn<int>("icono");
    QTest::addColumn<int>("respuesta");
    QTest::newRow("critico") << 16 << "Aceptar" << int(QMessageBox::Critical) << 1;
    QTest::newRow("exclamacion") << 48 << "Aceptar" << int(QMessageBox::Warning) << 1;
    QTest::newRow("informacion") << 64 << "Aceptar" << int(QMessageBox::Information) << 1;
    QTest::newRow("pregunta si") << 36 << "Sí" << int(QMessageBox::Question) << 6;
    QTest::newRow("pregunta no") << 36 << "No" << int(QMessageBox::Question) << 7;
}

void TstRuntime::cajasDeMensaje() {
    QFETCH(int, estilo);
    QFETCH(QString, boton);
    QFETCH(int, icono);
    QFETCH(int, respuesta);
    QWidget dueno;
    dueno.show();
    Mensaje mensaje;
    mensaje.texto = QStringLiteral("Primera línea\r\nSegunda");
    mensaje.estilo = estilo;
    mensaje.titulo = QStringLiteral("Título");
    mensaje.propietario = &dueno;
    mensaje.modulo = QStringLiteral("KD562");
    mensaje.idError = QStringLiteral("ERR-ID:7500002");
    QString visto;
    int iconoVisto = -1;
    QWidget* padreVisto = nullptr;
    // The user answers the box while it is open.
    QTimer::singleShot(0, [&] {
        auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caja)
            return;
        visto = caja->windowTitle() + QLatin1Char('|') + caja->text() + QLatin1Char('|') +
                caja->informativeText();
        iconoVisto = caja->icon();
        padreVisto = caja->parentWidget();
        for (QAbstractButton* b : caja->buttons())
            if (b->text() == boton)
                b->click();
    });
    MensajesVentana ventanas;
    QCOMPARE(ventanas.Muestra(mensaje), respuesta);
    QCOMPARE(visto, QStringLiteral("Título|Primera línea\r\nSegunda|KD562  ERR-ID:7500002"));
    QCOMPARE(iconoVisto, icono);
    QCOMPARE(padreVisto, &dueno);
}

void TstRuntime::consolaUnaLinea() {
    Mensaje mensaje;
    mensaje.texto = QStringLiteral("CargaDatos()\r\nNo hay\ttabla");
    mensaje.estilo = 16;
    mensaje.titulo = QStringLiteral("Corvanta");
    mensaje.modulo = QStringLiteral("KD562");
    mensaje.idError = QStringLiteral("ERR-ID:7500015");
    QCOMPARE(
        MensajesConsola::Linea(mensaje),
        QStringLiteral("[CRITICO] Corvanta: CargaDatos()\\nNo hay tabla (KD562) ERR-ID:7500015"));
}

QTEST_MAIN(TstRuntime)
#include "tst_runtime.moc"
