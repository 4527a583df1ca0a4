#pragma once

// The two pagination shapes of the DB as rows of a Qt Test's data, for the tests that must hold
// in both.
#include "tests/share/satnogs_db_server.h"

#include <QMetaType>
#include <QTest>

Q_DECLARE_METATYPE(orvex::test::SatnogsDbServer::Shape)

namespace orvex::test {

// A column "shape" with a row for each shape.
inline void AddDbShapeRows()
{
    QTest::addColumn<SatnogsDbServer::Shape>("shape");
    QTest::newRow("page_numbers") << SatnogsDbServer::Shape::PageNumbers;
    QTest::newRow("cursor") << SatnogsDbServer::Shape::Cursor;
}

} // namespace orvex::test
