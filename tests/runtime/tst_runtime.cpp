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
    void dialectoSeEjecuta_data();
    void dialectoSeEjecuta();
    void isnullSoloFueraDeComillas_data();
    void isnullSoloFueraDeComillas();
    void transaccionCubreCadaReferencia();
    void errorDelDriverLlevaSuMensaje();
    void nullNoSeConvierteEnTexto();
    void camposSinDistinguirMayusculas();
    void cifradoEsSuPropiaInversa();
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

namespace {

QString TextoAzar(QRandomGenerator& azar, int largo) {
    static const QString muestras =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 "
                       "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"
                       "áéíóúÁÉÍÓÚñÑüÜ¿¡°ª");
    QString texto;
    for (int i = 0; i < largo; ++i)
        texto.append(muestras.at(azar.bounded(muestras.size())));
    return texto;
}

bool Imprimible(const QString& texto) {
    for (QChar c : texto)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c.isSurrogate() || c.isNonCharacter())
            return false;
    return true;
}

} // namespace

void TstRuntime::cifradoEsSuPropiaInversa() {
    Cifrado cifrado;
    cifrado.setLlave(QStringLiteral("PaTiNoLuX"));
    QRandomGenerator azar(562);
    for (int vuelta = 0; vuelta < 5000; ++vuelta) {
        const QString plano = TextoAzar(azar, azar.bounded(0, 40));
        const QString cifrado1 = cifrado.Transforma(plano);
        QCOMPARE(cifrado1.size(), plano.size());
        QCOMPARE(cifrado.Transforma(cifrado1), plano);
        QVERIFY2(Imprimible(cifrado1), qPrintable(plano));
        if (plano.size() >= 4)
            QVERIFY2(cifrado1 != plano, qPrintable(plano));
    }
    // Characters outside the alphabet pass unchanged and keep the text valid.
    const QString emoji = QStringLiteral("clave😀");
    QCOMPARE(cifrado.Transforma(cifrado.Transforma(emoji)), emoji);
    QVERIFY(cifrado.Transforma(emoji).endsWith(QStringLiteral("😀")));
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
