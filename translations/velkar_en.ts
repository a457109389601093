<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>FileInfoPanel</name>
    <message>
        <source>Всего объектов:</source>
        <translation>Objects in all:</translation>
    </message>
    <message>
        <source>Всего объектов: </source>
        <translation>Objects in all: </translation>
    </message>
    <message>
        <source>Кол-во объектов из scene.4ds:</source>
        <translation>Objects from scene.4ds:</translation>
    </message>
    <message>
        <source>Кол-во объектов из scene.4ds: </source>
        <translation>Objects from scene.4ds: </translation>
    </message>
    <message>
        <source>Кол-во объектов - Ротационный куб:</source>
        <translation>Objects - rotational cube:</translation>
    </message>
    <message>
        <source>Кол-во объектов - Ротационный куб: </source>
        <translation>Objects - rotational cube: </translation>
    </message>
    <message>
        <source>Кол-во объектов - Куб:</source>
        <translation>Objects - cube:</translation>
    </message>
    <message>
        <source>Кол-во объектов - Куб: </source>
        <translation>Objects - cube: </translation>
    </message>
    <message>
        <source>Кол-во объектов - Сфера:</source>
        <translation>Objects - sphere:</translation>
    </message>
    <message>
        <source>Кол-во объектов - Сфера: </source>
        <translation>Objects - sphere: </translation>
    </message>
    <message>
        <source>Кол-во объектов - Двусторонняя плоскость:</source>
        <translation>Objects - two-sided plane:</translation>
    </message>
    <message>
        <source>Кол-во объектов - Двусторонняя плоскость: </source>
        <translation>Objects - two-sided plane: </translation>
    </message>
    <message>
        <source>Кол-во объектов Цилиндр:</source>
        <translation>Objects - cylinder:</translation>
    </message>
    <message>
        <source>Кол-во объектов - Цилиндр: </source>
        <translation>Objects - cylinder: </translation>
    </message>
    <message>
        <source>Кол-во квадрантов по X:</source>
        <translation>Cells along X:</translation>
    </message>
    <message>
        <source>Кол-во квадрантов по Z:</source>
        <translation>Cells along Z:</translation>
    </message>
    <message>
        <source>Шаг раскладки по X:</source>
        <translation>Cell step along X:</translation>
    </message>
    <message>
        <source>Шаг раскладки по Z:</source>
        <translation>Cell step along Z:</translation>
    </message>
    <message>
        <source>Наименьшая X клипп-ареи:</source>
        <translation>Smallest X of the clip area:</translation>
    </message>
    <message>
        <source>Наименьшая Z клипп-ареи:</source>
        <translation>Smallest Z of the clip area:</translation>
    </message>
    <message>
        <source>Наибольшая X клипп-ареи:</source>
        <translation>Largest X of the clip area:</translation>
    </message>
    <message>
        <source>Наибольшая Z клипп-ареи:</source>
        <translation>Largest Z of the clip area:</translation>
    </message>
    <message>
        <source>Огранич. на размер Д.К:</source>
        <translation>Size limit:</translation>
    </message>
    <message>
        <source>Инфа о файле</source>
        <translation>File information</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>&amp;Сохранить</source>
        <translation>&amp;Save</translation>
    </message>
</context>
<context>
    <name>FindPanel</name>
    <message>
        <source>(X) Клип.№ </source>
        <translation>(X) Clip no. </translation>
    </message>
    <message>
        <source>( ) Клип.№ </source>
        <translation>( ) Clip no. </translation>
    </message>
    <message>
        <source>Клип.№ </source>
        <translation>Clip no. </translation>
    </message>
</context>
</TS>
