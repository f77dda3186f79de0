<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>BandComparison</name>
    <message>
        <source>DL/T 911 bands</source>
        <translation>Диапазоны DL/T 911</translation>
    </message>
    <message>
        <source>IEC 60076-18 regions</source>
        <translation>Области IEC 60076-18</translation>
    </message>
    <message>
        <source>1 kHz - 10 kHz - 500 kHz - 1 MHz</source>
        <translation>1 кГц – 10 кГц – 500 кГц – 1 МГц</translation>
    </message>
    <message>
        <source>1-100 kHz</source>
        <translation>1–100 кГц</translation>
    </message>
    <message>
        <source>100-600 kHz</source>
        <translation>100–600 кГц</translation>
    </message>
    <message>
        <source>600-1000 kHz</source>
        <translation>600–1000 кГц</translation>
    </message>
    <message>
        <source>below 2 kHz</source>
        <translation>ниже 2 кГц</translation>
    </message>
    <message>
        <source>2-20 kHz</source>
        <translation>2–20 кГц</translation>
    </message>
    <message>
        <source>20 kHz-1 MHz</source>
        <translation>20 кГц – 1 МГц</translation>
    </message>
    <message>
        <source>above 1 MHz</source>
        <translation>выше 1 МГц</translation>
    </message>
    <message>
        <source>1-10 kHz</source>
        <translation>1–10 кГц</translation>
    </message>
    <message>
        <source>10-500 kHz</source>
        <translation>10–500 кГц</translation>
    </message>
    <message>
        <source>500 kHz-1 MHz</source>
        <translation>500 кГц – 1 МГц</translation>
    </message>
    <message>
        <source>Band</source>
        <translation>Диапазон</translation>
    </message>
    <message>
        <source>CSD, dB</source>
        <translation>CSD, дБ</translation>
    </message>
    <message>
        <source>MM</source>
        <translation>MM</translation>
    </message>
    <message>
        <source>Resonance shift, %</source>
        <translation>Сдвиг рез., %</translation>
    </message>
    <message>
        <source>Resonance shift, dB</source>
        <translation>Сдвиг рез., дБ</translation>
    </message>
</context>
<context>
    <name>ArchiveController</name>
    <message>
        <source>The archive could not be opened: %1</source>
        <translation>Архив не удалось открыть: %1</translation>
    </message>
    <message>
        <source>Archive opened: %1</source>
        <translation>Открыт архив: %1</translation>
    </message>
    <message>
        <source>
Not recorded: %1 (%2)</source>
        <translation>
Не записано: %1 (%2)</translation>
    </message>
    <message>
        <source>&amp;Archive</source>
        <translation>&amp;Архив</translation>
    </message>
    <message>
        <source>Add Folder to Archive</source>
        <translation>Добавить папку в архив</translation>
    </message>
    <message>
        <source>Add Folder...</source>
        <translation>Добавить папку...</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Архив</translation>
    </message>
    <message>
        <source>Compare with Baseline</source>
        <translation>Сравнить с эталоном</translation>
    </message>
    <message>
        <source>Files read: %1
Skipped (already in the archive): %2
Damaged: %3</source>
        <translation>Прочитано файлов: %1
Пропущено (уже в архиве): %2
Повреждено: %3</translation>
    </message>
    <message>
        <source>
Skipped (not object or exchange files): %1</source>
        <translation>
Пропущено (не файлы объектов или обмена): %1</translation>
    </message>
    <message>
        <source>
Files in the folder: %1</source>
        <translation>
Всего файлов в папке: %1</translation>
    </message>
    <message>
        <source>

Damaged files:</source>
        <translation>

Повреждённые файлы:</translation>
    </message>
    <message>
        <source>
    and %1 more</source>
        <translation>
    и ещё %1</translation>
    </message>
    <message>
        <source>Find a unit&apos;s tests in the archive</source>
        <translation>Найти испытания аппарата в архиве</translation>
    </message>
    <message>
        <source>Put every object file under a folder into the archive</source>
        <translation>Поместить в архив все файлы объектов из папки</translation>
    </message>
    <message>
        <source>Reading the folder into the archive</source>
        <translation>Папка читается в архив</translation>
    </message>
    <message>
        <source>The archive holds no baseline of this unit.</source>
        <translation>В архиве нет эталона этого аппарата.</translation>
    </message>
    <message>
        <source>The archive is not available:
%1</source>
        <translation>Архив недоступен:
%1</translation>
    </message>
    <message>
        <source>The archive is not available: %1</source>
        <translation>Архив недоступен: %1</translation>
    </message>
    <message>
        <source>The archived test could not be read: %1</source>
        <translation>Не удалось прочитать испытание из архива: %1</translation>
    </message>
    <message>
        <source>The archived test could not be written out: %1</source>
        <translation>Не удалось записать испытание из архива: %1</translation>
    </message>
    <message>
        <source>The file %1 is gone or has changed; the test was rebuilt from the archive.</source>
        <translation>Файл %1 удалён или изменён; испытание восстановлено из архива.</translation>
    </message>
    <message>
        <source>The object was saved, but not put into the archive: %1</source>
        <translation>Объект сохранён, но не помещён в архив: %1</translation>
    </message>
    <message>
        <source>the archive server cannot be reached</source>
        <translation>сервер архива недоступен</translation>
    </message>
    <message>
        <source>the archive server did not answer in time</source>
        <translation>сервер архива не ответил вовремя</translation>
    </message>
    <message>
        <source>the archive server did not accept the user name or password</source>
        <translation>сервер архива не принял имя пользователя или пароль</translation>
    </message>
    <message>
        <source>the archive file is held by another program</source>
        <translation>файл архива занят другой программой</translation>
    </message>
    <message>
        <source>the disk holding the archive is full</source>
        <translation>диск с архивом заполнен</translation>
    </message>
    <message>
        <source>the archive file is damaged</source>
        <translation>файл архива повреждён</translation>
    </message>
    <message>
        <source>the database belongs to another program and was left unchanged</source>
        <translation>база данных принадлежит другой программе и оставлена без изменений</translation>
    </message>
    <message>
        <source>the archive reported an error</source>
        <translation>ошибка архива</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>The archive server asks for the password:
%1

Password of %2:</source>
        <translation>Сервер архива запрашивает пароль:
%1

Пароль пользователя %2:</translation>
    </message>
    <message>
        <source>Queued for the archive: %1</source>
        <translation>В очереди на архив: %1</translation>
    </message>
    <message>
        <source>The archive file is damaged</source>
        <translation>Файл архива повреждён</translation>
    </message>
    <message>
        <source>the saved file cannot be read back</source>
        <translation>сохранённый файл не читается</translation>
    </message>
    <message>
        <source>; it waits in the queue and is recorded when the archive is back</source>
        <translation>; он ждёт в очереди и будет записан, когда архив снова станет доступен</translation>
    </message>
    <message>
        <source>The archive already holds a unit with the serial number %1 made by &quot;%2&quot;; this test names the maker &quot;%3&quot;.

Is this the same unit?</source>
        <translation>В архиве уже есть аппарат с заводским номером %1 изготовителя «%2»; в этом испытании указан изготовитель «%3».

Это тот же аппарат?</translation>
    </message>
    <message>
        <source>Is this the same unit?</source>
        <translation>Это тот же аппарат?</translation>
    </message>
    <message>
        <source>Baseline of this unit: %1, test types: %2</source>
        <translation>Эталон этого аппарата: %1, видов испытаний: %2</translation>
    </message>
    <message>
        <source>The archive file %1 is damaged: it fails its integrity check. It is read, but nothing is written to it; saved versions wait in the queue.

Rebuild the archive from the object files it names? The damaged file is kept beside it.</source>
        <translation>Файл архива %1 повреждён: он не проходит проверку целостности. Из него можно читать, но ничего не записывается; сохранённые версии ждут в очереди.

Перестроить архив по файлам объектов, которые в нём названы? Повреждённый файл будет сохранён рядом.</translation>
    </message>
    <message>
        <source>The archive could not be rebuilt: %1</source>
        <translation>Архив не удалось перестроить: %1</translation>
    </message>
    <message>
        <source>The archive was rebuilt from %1 object files; the damaged file is kept as %2.</source>
        <translation>Архив перестроен по %1 файлам объектов; повреждённый файл сохранён как %2.</translation>
    </message>
    <message>
        <source>New Test of This Unit</source>
        <translation>Новое испытание этого аппарата</translation>
    </message>
    <message>
        <source>A new object for this unit&apos;s next test, compared with its last test</source>
        <translation>Новый объект для следующего испытания этого аппарата в сравнении с последним испытанием</translation>
    </message>
    <message>
        <source>The archive holds no test of this unit.</source>
        <translation>В архиве нет испытаний этого аппарата.</translation>
    </message>
</context>
<context>
    <name>ArchiveIndexer</name>
    <message>
        <source>not an object file</source>
        <translation>не файл объекта</translation>
    </message>
    <message>
        <source>line %1, column %2: %3</source>
        <translation>строка %1, столбец %2: %3</translation>
    </message>
</context>
<context>
    <name>ArchiveDock</name>
    <message>
        <source>Archive</source>
        <translation>Архив</translation>
    </message>
    <message>
        <source>Baseline</source>
        <translation>Эталон</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Last test</source>
        <translation>Последнее испытание</translation>
    </message>
    <message>
        <source>Mark as Baseline</source>
        <translation>Сделать эталоном</translation>
    </message>
    <message>
        <source>Measurements</source>
        <translation>Измерений</translation>
    </message>
    <message>
        <source>No archived tests found.</source>
        <translation>Испытания в архиве не найдены.</translation>
    </message>
    <message>
        <source>Object</source>
        <translation>Объект</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Open for Comparison</source>
        <translation>Открыть для сравнения</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Заводской номер</translation>
    </message>
    <message>
        <source>Serial number, identifier or site</source>
        <translation>Заводской номер, наименование или место</translation>
    </message>
    <message>
        <source>Site</source>
        <translation>Место</translation>
    </message>
    <message>
        <source>Test date</source>
        <translation>Дата испытания</translation>
    </message>
    <message>
        <source>Tests</source>
        <translation>Испытаний</translation>
    </message>
    <message>
        <source>The archive is not available.</source>
        <translation>Архив недоступен.</translation>
    </message>
    <message>
        <source>The baseline was not marked: %1</source>
        <translation>Эталон не отмечен: %1</translation>
    </message>
    <message>
        <source>Trend...</source>
        <translation>Тренд...</translation>
    </message>
    <message>
        <source>baseline</source>
        <translation>эталон</translation>
    </message>
    <message>
        <source>Manufacturer</source>
        <translation>Изготовитель</translation>
    </message>
    <message>
        <source>The archive could not be searched: %1</source>
        <translation>Поиск в архиве не удался: %1</translation>
    </message>
    <message>
        <source>Merge Into Unit</source>
        <translation>Объединить с аппаратом</translation>
    </message>
    <message>
        <source>Undo Last Change of Units</source>
        <translation>Отменить последнее изменение аппаратов</translation>
    </message>
    <message>
        <source>Move to Unit</source>
        <translation>Перенести в аппарат</translation>
    </message>
    <message>
        <source>Remove from Archive</source>
        <translation>Убрать из архива</translation>
    </message>
    <message>
        <source>The change was not made: %1</source>
        <translation>Изменение не выполнено: %1</translation>
    </message>
    <message>
        <source>New Test of This Unit</source>
        <translation>Новое испытание этого аппарата</translation>
    </message>
</context>
<context>
    <name>ArchiveTrend</name>
    <message>
        <source>DETC %1</source>
        <translation>ПБВ %1</translation>
    </message>
    <message>
        <source>OLTC %1</source>
        <translation>РПН %1</translation>
    </message>
    <message>
        <source>grounded %1</source>
        <translation>заземлены %1</translation>
    </message>
    <message>
        <source>linked %1</source>
        <translation>соединены %1</translation>
    </message>
</context>
<context>
    <name>ArchiveTrendDialog</name>
    <message>
        <source>Baseline: %1; later tests: %2</source>
        <translation>Эталон: %1; более поздних испытаний: %2</translation>
    </message>
    <message>
        <source>Connection:</source>
        <translation>Схема:</translation>
    </message>
    <message>
        <source>No later test has a sweep on this connection.</source>
        <translation>Ни в одном более позднем испытании нет кривой по этой схеме.</translation>
    </message>
    <message>
        <source>Relative factor R</source>
        <translation>Относительный коэффициент R</translation>
    </message>
    <message>
        <source>Test date</source>
        <translation>Дата испытания</translation>
    </message>
    <message>
        <source>The archive could not be read: %1</source>
        <translation>Не удалось прочитать архив: %1</translation>
    </message>
    <message>
        <source>The baseline holds no measured sweeps.</source>
        <translation>В эталоне нет измеренных кривых.</translation>
    </message>
    <message>
        <source>Trend against the baseline</source>
        <translation>Тренд относительно эталона</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>AutoSignalCorrect CRC Error</source>
        <translation>AutoSignalCorrect ошибка контрольной суммы</translation>
    </message>
    <message>
        <source>Can&apos;t open</source>
        <translation>Не возможн</translation>
    </message>
    <message>
        <source>Can&apos;t open %1, error code %2</source>
        <translation>Не возможно открыть %1, код ошибки %2</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Прибор подключен</translation>
    </message>
    <message>
        <source>Error AutoSignalCorrect: invalid number of bytes received</source>
        <translation>Ошибка AutoSignalCorrect: неверное количество принятых байт</translation>
    </message>
    <message>
        <source>Error GenOutState: invalid number of bytes received</source>
        <translation>Ошибка GenOutState: неверное количество принятых байт</translation>
    </message>
    <message>
        <source>Error GetAllParams: invalid number of bytes received</source>
        <translation>Ошибка GetAllParams: неверное количество принятых байт</translation>
    </message>
    <message>
        <source>Error MGetLPointInArea: invalid number of bytes received</source>
        <translation>Ошибка MGetLPointInArea: неверное количество принятых байт</translation>
    </message>
    <message>
        <source>Error MGetPeriod: invalid number of bytes received</source>
        <translation>Ошибка MGetPeriod: неверное количество принятых байт</translation>
    </message>
    <message>
        <source>Error: invalid response from device, the status of the generator %1</source>
        <translation>Ошибка: неверный ответ от прибора, состояние генератора %1</translation>
    </message>
    <message>
        <source>GenOutState CRC Error</source>
        <translation>GenOutState ошибка контрольной суммы</translation>
    </message>
    <message>
        <source>GetAllParams CRC Error</source>
        <translation>GetAllParams ошибка контрольной суммы</translation>
    </message>
    <message>
        <source>MGetLPointInArea CRC Error</source>
        <translation>MGetLPointInArea ошибка контрольной суммы</translation>
    </message>
    <message>
        <source>MGetPeriod CRC Error</source>
        <translation>MGetPeriod ошибка контрольной суммы</translation>
    </message>
    <message>
        <source>No port name specified</source>
        <translation>Не выбрано имя порта</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation>Прибор не  подключен</translation>
    </message>
    <message>
        <source>Power Off</source>
        <translation>Питание отключено</translation>
    </message>
    <message>
        <source>Power Off or Connection Error</source>
        <translation>Отключено питание или ошибка подключения</translation>
    </message>
    <message>
        <source>Wait read</source>
        <translation>Закончило</translation>
    </message>
    <message>
        <source>Wait read response timeout %1</source>
        <translation>Закончилось время ожидания чтения из порта %1</translation>
    </message>
    <message>
        <source>Wait write</source>
        <translation>Закончилос</translation>
    </message>
    <message>
        <source>Wait write request timeout %1</source>
        <translation>Закончилось время ожидания записи в порт %1</translation>
    </message>
</context>
<context>
    <name>ComparisonDock</name>
    <message>
        <source>Choose two measured curves.</source>
        <translation>Выберите две измеренные кривые.</translation>
    </message>
    <message>
        <source>Compared object</source>
        <translation>Сравниваемый объект</translation>
    </message>
    <message>
        <source>Comparison</source>
        <translation>Сравнение</translation>
    </message>
    <message>
        <source>Difference</source>
        <translation>Разность</translation>
    </message>
    <message>
        <source>Difference Y - X</source>
        <translation>Разность Y − X</translation>
    </message>
    <message>
        <source>Draw Y - X on the chart</source>
        <translation>Показать Y − X на графике</translation>
    </message>
    <message>
        <source>Main object</source>
        <translation>Основной объект</translation>
    </message>
    <message>
        <source>Reference (X):</source>
        <translation>Опорная (X):</translation>
    </message>
    <message>
        <source>Test (Y):</source>
        <translation>Испытуемая (Y):</translation>
    </message>
    <message>
        <source>The curves share no frequency range.</source>
        <translation>У кривых нет общего диапазона частот.</translation>
    </message>
</context>
<context>
    <name>ComparisonReport</name>
    <message>
        <source>Curve comparison</source>
        <translation>Сравнение кривых</translation>
    </message>
    <message>
        <source>Difference Y - X, dB</source>
        <translation>Разность Y − X, дБ</translation>
    </message>
    <message>
        <source>Level indicators</source>
        <translation>Показатели уровня</translation>
    </message>
    <message>
        <source>Reference curve (X)</source>
        <translation>Опорная кривая (X)</translation>
    </message>
    <message>
        <source>Relative factors</source>
        <translation>Относительные коэффициенты</translation>
    </message>
    <message>
        <source>Test curve (Y)</source>
        <translation>Испытуемая кривая (Y)</translation>
    </message>
    <message>
        <source>Pearson correlation (centred)</source>
        <translation>Корреляция Пирсона (центрированная)</translation>
    </message>
    <message>
        <source>Slight deformation (the program's own rule: R_HF &lt; 0.6 with R_LF and R_MF normal)</source>
        <translation>Слабая деформация (правило программы: R_HF &lt; 0,6 при нормальных R_LF и R_MF)</translation>
    </message>
    <message>
        <source>Slight deformation*</source>
        <translation>Слабая деформация*</translation>
    </message>
    <message>
        <source>R = −lg(1 − ρ), ρ being Pearson's correlation (centred) of the curves in dB on DL/T 911's linear grid of 1 kHz steps.</source>
        <translation>R = −lg(1 − ρ), где ρ — корреляция Пирсона (центрированная) кривых в дБ на линейной сетке DL/T 911 с шагом 1 кГц.</translation>
    </message>
    <message>
        <source>* Slight deformation (R_HF &lt; 0.6 with R_LF and R_MF normal): the program's own rule, a case DL/T 911 does not cover.</source>
        <translation>* «Слабая деформация» (R_HF &lt; 0,6 при нормальных R_LF и R_MF) — правило программы: DL/T 911 этот случай не рассматривает.</translation>
    </message>
    <message>
        <source>The correlation of the levels on a logarithmic grid of %1 points a decade.</source>
        <translation>Корреляция уровней — на логарифмической сетке, %1 точек на декаду.</translation>
    </message>
    <message>
        <source>R does not see a constant offset between the curves.</source>
        <translation>R не замечает постоянного сдвига между кривыми.</translation>
    </message>
    <message>
        <source>CC: Pearson's correlation (centred); MM: the ratio of linear magnitudes Σ min / Σ max; over 1 kHz – 1 MHz, %1 points a decade.</source>
        <translation>CC — корреляция Пирсона (центрированная), MM — отношение линейных амплитуд Σ min / Σ max; 1 кГц – 1 МГц, %1 точек на декаду.</translation>
    </message>
</context>
<context>
    <name>ComparisonTable</name>
    <message>
        <source>2-20 kHz</source>
        <translation>2–20 кГц</translation>
    </message>
    <message>
        <source>20 kHz-1 MHz</source>
        <translation>20 кГц – 1 МГц</translation>
    </message>
    <message>
        <source>ASLE, dB</source>
        <translation>ASLE, дБ</translation>
    </message>
    <message>
        <source>Band</source>
        <translation>Диапазон</translation>
    </message>
    <message>
        <source>Correlation</source>
        <translation>Корреляция</translation>
    </message>
    <message>
        <source>Largest |Y-X|, dB</source>
        <translation>Макс. |Y − X|, дБ</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>R_HF, 600-1000 kHz</source>
        <translation>R_HF, 600–1000 кГц</translation>
    </message>
    <message>
        <source>R_LF, 1-100 kHz</source>
        <translation>R_LF, 1–100 кГц</translation>
    </message>
    <message>
        <source>R_MF, 100-600 kHz</source>
        <translation>R_MF, 100–600 кГц</translation>
    </message>
    <message>
        <source>Std. deviation, dB</source>
        <translation>СКО, дБ</translation>
    </message>
    <message>
        <source>Verdict by DL/T 911</source>
        <translation>Заключение по DL/T 911</translation>
    </message>
    <message>
        <source>above 1 MHz</source>
        <translation>выше 1 МГц</translation>
    </message>
    <message>
        <source>below 2 kHz</source>
        <translation>ниже 2 кГц</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>н/д</translation>
    </message>
</context>
<context>
    <name>CurveComparison</name>
    <message>
        <source>Normal</source>
        <translation>Норма</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Нет данных</translation>
    </message>
    <message>
        <source>Obvious deformation</source>
        <translation>Явная деформация</translation>
    </message>
    <message>
        <source>Severe deformation</source>
        <translation>Сильная деформация</translation>
    </message>
    <message>
        <source>Slight deformation</source>
        <translation>Лёгкая деформация</translation>
    </message>
</context>
<context>
    <name>DeviceStatus</name>
    <message>
        <source>Gen state unknown</source>
        <translation>Состояние генератора неизвестно</translation>
    </message>
</context>
<context>
    <name>RunMessages</name>
    <message>
        <source>Switching the generator off…</source>
        <translation>Выключение генератора…</translation>
    </message>
    <message>
        <source>Generator output</source>
        <translation>Выход генератора</translation>
    </message>
    <message>
        <source>The device did not confirm that its generator output is off.
Before touching the test leads, switch the generator output off at the device, or switch the device off.</source>
        <translation>Прибор не подтвердил, что выход генератора отключен.
Прежде чем касаться измерительных проводов, отключите выход генератора на приборе или выключите прибор.</translation>
    </message>
    <message>
        <source>The device is still finishing its sweep (%1 left) and has been told to switch its generator output off after it.
Before touching the test leads, wait until the device shows its generator output off, or switch the device off.</source>
        <translation>Прибор еще заканчивает развертку (осталось %1); ему передана команда отключить выход генератора по ее окончании.
Прежде чем касаться измерительных проводов, дождитесь, пока прибор покажет, что выход генератора отключен, или выключите прибор.</translation>
    </message>
    <message>
        <source>The measurement was stopped: the device sent %1 of the %2 points it was asked for.
Check the USB cable and its plugs, then start the measurement again.</source>
        <translation>Измерение остановлено: прибор передал %1 из %2 запрошенных точек.
Проверьте кабель USB и его разъемы, затем запустите измерение снова.</translation>
    </message>
    <message>
        <source>The measurement was stopped: the generator voltage could not be set.
Expected: %1, the device reports: %2.</source>
        <translation>Измерение остановлено: не удалось установить напряжение генератора.
Ожидалось: %1, прибор сообщает: %2.</translation>
    </message>
    <message>
        <source>Measurement stopped</source>
        <translation>Измерение остановлено</translation>
    </message>
    <message>
        <source>%1 points were measured before the measurement stopped.
Keep them, marked as an incomplete sweep?</source>
        <translation>До остановки измерения получено точек: %1.
Сохранить их с пометкой «неполная развертка»?</translation>
    </message>
    <message>
        <source>%1 V</source>
        <translation>%1 В</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Range %1: repeated request %2 of %3</source>
        <translation>Диапазон %1: повторный запрос %2 из %3</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;О программе</translation>
    </message>
    <message>
        <source>&amp;Close Compared Object</source>
        <translation>&amp;Закрыть сравниваемый объект</translation>
    </message>
    <message>
        <source>&amp;Compare Objects</source>
        <translation>&amp;Сравнить объекты</translation>
    </message>
    <message>
        <source>&amp;Down Measure</source>
        <translation>Измерение в&amp;низ</translation>
    </message>
    <message>
        <source>&amp;Edit Measure</source>
        <translation>&amp;Редактировать измерение</translation>
    </message>
    <message>
        <source>&amp;Edit Object Data</source>
        <translation>&amp;Редактировать данные объекта</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Помощь</translation>
    </message>
    <message>
        <source>&amp;Load Measure</source>
        <translation>&amp;Загрузить измерение</translation>
    </message>
    <message>
        <source>&amp;Measure</source>
        <translation>&amp;Измерение</translation>
    </message>
    <message>
        <source>&amp;New Measure</source>
        <translation>&amp;Новое измерение</translation>
    </message>
    <message>
        <source>&amp;New Object</source>
        <translation>&amp;Новый объект</translation>
    </message>
    <message>
        <source>&amp;Open Object</source>
        <translation>&amp;Открыть объект</translation>
    </message>
    <message>
        <source>&amp;Print Object Report</source>
        <translation>&amp;Печать отчета по объекту</translation>
    </message>
    <message>
        <source>&amp;Save Measure</source>
        <translation>&amp;Сохранить измерение</translation>
    </message>
    <message>
        <source>&amp;Save Object</source>
        <translation>&amp;Сохранить объект</translation>
    </message>
    <message>
        <source>&amp;Start Measure</source>
        <translation>&amp;Запустить измерение</translation>
    </message>
    <message>
        <source>&amp;Stop Measure</source>
        <translation>&amp;Остановить измерение</translation>
    </message>
    <message>
        <source>&amp;Up Measure</source>
        <translation>Измерение в&amp;верх</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>Orvix 1.0.1</source>
        <translation>Орвикс 1.0.1</translation>
    </message>
    <message>
        <source>Orvix data files (*.orxd)</source>
        <translation>Файл данных Орвикс измерения (*.orxd)</translation>
    </message>
    <message>
        <source>Orvix files (*.orx)</source>
        <translation>Orvix файлы (*.orx)</translation>
    </message>
    <message>
        <source>Orvix files (*.orx);;Text&apos;s files (*.txt)</source>
        <translation>Orvix файлы (*.orx);;Текстовые файлы (*.txt)</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>О &amp;Qt</translation>
    </message>
    <message>
        <source>User &amp;Guide</source>
        <translation>&amp;Руководство</translation>
    </message>
    <message>
        <source>Open the user guide</source>
        <translation>Открыть руководство пользователя</translation>
    </message>
    <message>
        <source>Orvix User Guide</source>
        <translation>Руководство пользователя Орвикс</translation>
    </message>
    <message>
        <source>About Orvix</source>
        <translation>О программе Орвикс</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Внимание</translation>
    </message>
    <message>
        <source>Attention!</source>
        <translation>Внимание!</translation>
    </message>
    <message>
        <source>AutoSignalCorrect is not successful</source>
        <translation>Процедура AutoSignalCorrection не выполнена</translation>
    </message>
    <message>
        <source>AutoSignalCorrection was Sucsessful</source>
        <translation>Процедура AutoSignalCorrection успешно выполнена</translation>
    </message>
    <message>
        <source>Compare objects</source>
        <translation>Сравнить объекты</translation>
    </message>
    <message>
        <source>Comparing Object</source>
        <translation>Сравнениваемый объект</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Прибор подключен</translation>
    </message>
    <message>
        <source>Create a new measure</source>
        <translation>Создать новое измерение</translation>
    </message>
    <message>
        <source>Create a new object</source>
        <translation>Создать новый объект</translation>
    </message>
    <message>
        <source>Create new measure</source>
        <translation>Создать новое измерение</translation>
    </message>
    <message>
        <source>Data error #1 in MGetLPointInArea</source>
        <translation>Ошибка данных#1 в процедуре MGetLPointInArea</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Прибор не подключен</translation>
    </message>
    <message>
        <source>Disconnected, Not verified, Gen Off</source>
        <translation>Прибор не подключен, Соединение не проверено, Генератор отключен</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <source>&amp;Settings...</source>
        <translation>&amp;Настройки...</translation>
    </message>
    <message>
        <source>Change the program settings</source>
        <translation>Изменить настройки программы</translation>
    </message>
    <message>
        <source>Edit measure</source>
        <translation>Редактировать измерение</translation>
    </message>
    <message>
        <source>Edit measurement: %1</source>
        <translation>Редактировать измерение: %1</translation>
    </message>
    <message>
        <source>Edit object data</source>
        <translation>Редактировать данные объекта</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Ошибка!</translation>
    </message>
    <message>
        <source>Error: %1.</source>
        <translation>Ошибка: %1.</translation>
    </message>
    <message>
        <source>Exit the application</source>
        <translation>Выйти из программы</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Gen Off</source>
        <translation>Генератор отключен</translation>
    </message>
    <message>
        <source>Gen On</source>
        <translation>Генератор включен</translation>
    </message>
    <message>
        <source>Invalid command indexes stack</source>
        <translation>Неверный стек индексов команд</translation>
    </message>
    <message>
        <source>Load an existing measure</source>
        <translation>Загрузить существующее измерение</translation>
    </message>
    <message>
        <source>Load measure .orxd file</source>
        <translation>Загрузить измерение из .orxd файла</translation>
    </message>
    <message>
        <source>Main Object</source>
        <translation>Главный объект</translation>
    </message>
    <message>
        <source>MainWindow</source>
        <translation>Главное окно</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Измерение</translation>
    </message>
    <message>
        <source>Measure %1 is not empty! You would like to append data?</source>
        <translation>Измерение %1 не пустое! Хотите добавить данные?</translation>
    </message>
    <message>
        <source>Measurement failed to start</source>
        <translation>Ошибка запуска измерения</translation>
    </message>
    <message>
        <source>Measurement points quantity is invalid.</source>
        <translation>Неверное количество точек измерения.</translation>
    </message>
    <message>
        <source>Move Measure Down</source>
        <translation>Переместить измерение вниз</translation>
    </message>
    <message>
        <source>Move Measure Up</source>
        <translation>Переместить измерение вверх</translation>
    </message>
    <message>
        <source>Not verified</source>
        <translation>Соединение не проверено</translation>
    </message>
    <message>
        <source>Object Data</source>
        <translation>Данные объекта</translation>
    </message>
    <message>
        <source>Open an existing object</source>
        <translation>Открыть существующий объект</translation>
    </message>
    <message>
        <source>Open object .orx file to compare</source>
        <translation>Открыть .orx файл объекта для сравнения</translation>
    </message>
    <message>
        <source>Open object from .orx file</source>
        <translation>Открыть объект из .orx файла</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF файлы (*.pdf)</translation>
    </message>
    <message>
        <source>Power off</source>
        <translation>Питание отключено</translation>
    </message>
    <message>
        <source>Print object report</source>
        <translation>Печать отчета по объекту</translation>
    </message>
    <message>
        <source>Procedure MGetPeriod is not successful</source>
        <translation>Процедура MGetPeriod не выполнена</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Сохранить &amp;как...</translation>
    </message>
    <message>
        <source>Save Object Report To .pdf file</source>
        <translation>Сохранить отчет по объекту в PDF файл</translation>
    </message>
    <message>
        <source>Save Object Report To P&amp;df</source>
        <translation>Сохранить отчет по объекту в P&amp;DF</translation>
    </message>
    <message>
        <source>Save measure to .orxd file</source>
        <translation>Сохранить .orxd файл измерения</translation>
    </message>
    <message>
        <source>Save object report to PDF</source>
        <translation>Сохранить отчет по объекту в PDF</translation>
    </message>
    <message>
        <source>Save object to .orx file</source>
        <translation>Сохранить объект в .orx файл</translation>
    </message>
    <message>
        <source>Save the measure to disk</source>
        <translation>Сохранить измерение на диск</translation>
    </message>
    <message>
        <source>Save the object to disk</source>
        <translation>Сохранить объект на диск</translation>
    </message>
    <message>
        <source>Save the object under a new name</source>
        <translation>Сохранить объект под новым именем</translation>
    </message>
    <message>
        <source>Show the Qt library&apos;s About box</source>
        <translation>Показать сведения о библиотеке Qt</translation>
    </message>
    <message>
        <source>Show the application&apos;s About box</source>
        <translation>Показать сведения о программе</translation>
    </message>
    <message>
        <source>Start Measure</source>
        <translation>Запустить измерение</translation>
    </message>
    <message>
        <source>Stop Measure</source>
        <translation>Остановить измерение</translation>
    </message>
    <message>
        <source>Emergency Stop</source>
        <translation>Аварийная остановка</translation>
    </message>
    <message>
        <source>Sucsess</source>
        <translation>Успешно</translation>
    </message>
    <message>
        <source>The device needs to be calibrated.</source>
        <translation>Прибор требует калибровки.</translation>
    </message>
    <message>
        <source>The document has been modified.
Do you want to save your changes?</source>
        <translation>Данные объекта были изменены. 
Вы хотите сохранить изменения?</translation>
    </message>
    <message>
        <source>The measurement will be overwritten.
Do you want to proceed?</source>
        <translation>Измерение будет перезаписано.
Продолжить?</translation>
    </message>
    <message>
        <source>The object being compared is already open.</source>
        <translation>Сравниваемый объект уже открыт.</translation>
    </message>
    <message>
        <source>The program &lt;b&gt;Orvix&lt;/b&gt; is designed to obtain frequency-amplitude &lt;cr&gt; characteristics of transformers, with the ability to store and display the information. Developed in the environment Qt Creator</source>
        <translation>Программа &lt;b&gt;Орвикс&lt;/b&gt; предназначена для получения амплитудно-частотных &lt;cr&gt; и фазо-частотных характеристик трансформаторов, реакторов и подобных объектов &lt;cr&gt; с возможностью сохранения и обображения полученной информации.&lt;cr&gt; Разработано в среде Qt Creator</translation>
    </message>
    <message>
        <source>Verified</source>
        <translation>Соединение проверено</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Предупреждение!</translation>
    </message>
    <message>
        <source>&amp;Compare Curves</source>
        <translation>&amp;Сравнить кривые</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Файлы CSV (*.csv)</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Невозможно записать файл %1:
%2.</translation>
    </message>
    <message>
        <source>Compare two measured curves by the deformation indicators</source>
        <translation>Сравнить две измеренные кривые по показателям деформации</translation>
    </message>
    <message>
        <source>Export Measure to CSV...</source>
        <translation>Экспорт измерения в CSV...</translation>
    </message>
    <message>
        <source>Export measure to .csv file</source>
        <translation>Экспорт измерения в .csv файл</translation>
    </message>
    <message>
        <source>Export the points of the measure to a CSV file</source>
        <translation>Сохранить точки измерения в файл CSV</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 уже существует.
Заменить его?</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Без имени</translation>
    </message>
    <message>
        <source>The measurement was stopped: the device did not start its generator.
Switch the device off and on again, then start the measurement again.</source>
        <translation>Измерение прервано: прибор не запустил генератор.
Выключите и снова включите прибор, затем запустите измерение снова.</translation>
    </message>
    <message>
        <source>The measurement was stopped: the device did not switch its generator output on.
Switch the device off and on again, then start the measurement again.</source>
        <translation>Измерение прервано: прибор не включил выход генератора.
Выключите и снова включите прибор, затем запустите измерение снова.</translation>
    </message>
    <message>
        <source>Check the load on the generator output, then start the measurement again.</source>
        <translation>Проверьте нагрузку на выходе генератора и запустите измерение снова.</translation>
    </message>
    <message>
        <source>The measurement is complete, but the device did not confirm that its generator output is off.
Check the device and switch its generator output off there if it is on.</source>
        <translation>Измерение завершено, но прибор не подтвердил, что выход генератора выключен.
Проверьте прибор и, если выход генератора включён, выключите его на приборе.</translation>
    </message>
    <message>
        <source>The measurement was stopped: the device stopped answering.
Check that the device is switched on and that its USB cable is plugged in, then start the measurement again.</source>
        <translation>Измерение прервано: прибор перестал отвечать.
Проверьте, что прибор включён и его кабель USB подключён, затем запустите измерение снова.</translation>
    </message>
    <message>
        <source>The measurement was stopped: the device was disconnected from the computer.
Check the USB cable and the device&apos;s power, wait until the status bar shows the device connected, then start the measurement again.</source>
        <translation>Измерение прервано: прибор отключился от компьютера.
Проверьте кабель USB и питание прибора, дождитесь в строке состояния «Прибор подключен», затем запустите измерение снова.</translation>
    </message>
    <message>
        <source>The measurement was stopped: the device&apos;s answers kept arriving damaged.
Check the USB cable and its plugs, keep it away from power cables, then start the measurement again.</source>
        <translation>Измерение прервано: ответы прибора раз за разом приходили искажёнными.
Проверьте кабель USB и его разъёмы, уберите кабель от силовых проводов, затем запустите измерение снова.</translation>
    </message>
    <message>
        <source>The measurement was stopped: the device gave an answer it never gives.
Switch the device off and on again, then start the measurement again.</source>
        <translation>Измерение прервано: прибор прислал недопустимый ответ.
Выключите и снова включите прибор, затем запустите измерение снова.</translation>
    </message>
    <message>
        <source>The measurement was not started: the device did not identify itself.
Check that the device is switched on and connected, wait until the status bar shows the device connected, then start the measurement again.</source>
        <translation>Измерение не запущено: прибор не ответил на запрос идентификации.
Проверьте, что прибор включён и подключён, дождитесь в строке состояния «Прибор подключен», затем запустите измерение снова.</translation>
    </message>
    <message>
        <source>New &amp;Test Plan...</source>
        <translation>Новый план испытаний...</translation>
    </message>
    <message>
        <source>Add the sweeps of a standard test of the object</source>
        <translation>Добавить измерения типового испытания объекта</translation>
    </message>
    <message>
        <source>D&amp;uplicate Measure</source>
        <translation>&amp;Копировать измерение</translation>
    </message>
    <message>
        <source>Add a copy of the measure without its points</source>
        <translation>Добавить копию измерения без точек</translation>
    </message>
    <message>
        <source>&amp;Delete Measure</source>
        <translation>&amp;Удалить измерение</translation>
    </message>
    <message>
        <source>Delete the measure from the object</source>
        <translation>Удалить измерение из объекта</translation>
    </message>
    <message>
        <source>Compare &amp;All</source>
        <translation>Сравнить всё</translation>
    </message>
    <message>
        <source>Compare every measured curve with its baseline, or the phases with each other when no object is compared</source>
        <translation>Сравнить каждую измеренную кривую с эталоном, а без сравниваемого объекта — фазы между собой</translation>
    </message>
    <message>
        <source>Delete the measurement %1?</source>
        <translation>Удалить измерение %1?</translation>
    </message>
    <message>
        <source>Delete the measurement %1?
Its %2 measured points will be lost.</source>
        <translation>Удалить измерение %1?
Будут потеряны %2 измеренных точек.</translation>
    </message>
    <message>
        <source>Import Measure from CSV...</source>
        <translation>Импорт измерения из CSV...</translation>
    </message>
    <message>
        <source>Read a measure&apos;s points from a CSV file into a new measure</source>
        <translation>Прочитать точки измерения из файла CSV в новое измерение</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>строка %1: %2</translation>
    </message>
    <message>
        <source>lines left out besides these: %1</source>
        <translation>других пропущенных строк: %1</translation>
    </message>
    <message>
        <source>Rows that are not numbers were left out:</source>
        <translation>Строки, которые не являются числами, пропущены:</translation>
    </message>
    <message>
        <source>Import measure from .csv file</source>
        <translation>Импорт измерения из .csv файла</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;Text files (*.txt *.tsv);;All files (*)</source>
        <translation>Файлы CSV (*.csv);;Текстовые файлы (*.txt *.tsv);;Все файлы (*)</translation>
    </message>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Невозможно прочитать файл %1:
%2.</translation>
    </message>
    <message>
        <source>this is not an ordinary file (a folder, a device or a pipe)</source>
        <translation>это не обычный файл (папка, устройство или канал)</translation>
    </message>
    <message>
        <source>The file %1 holds fewer than two points that can be read; nothing was imported.</source>
        <translation>В файле %1 меньше двух точек, которые можно прочитать; ничего не импортировано.</translation>
    </message>
    <message>
        <source>The columns of file %1 cannot be told from its header (line %2):
%3
Nothing was imported. Name the columns frequency, amplitude and phase with their units, or map them with File, Import Sweeps from Text File.</source>
        <translation>По заголовку файла %1 (строка %2) нельзя понять, какие в нём столбцы:
%3
Ничего не импортировано. Назовите столбцы: частота, амплитуда и фаза, с единицами измерения, или задайте их командой «Файл → Импорт измерений из текстового файла».</translation>
    </message>
    <message>
        <source>Imported from %1</source>
        <translation>Импортировано из %1</translation>
    </message>
    <message>
        <source>Points imported from %1 into measure %2: %3.</source>
        <translation>Импортировано точек из %1 в измерение %2: %3.</translation>
    </message>
    <message>
        <source>The file has no phase column; the phase is 0.</source>
        <translation>В файле нет столбца фазы; фаза принята равной 0.</translation>
    </message>
    <message>
        <source>Import Measure from CSV</source>
        <translation>Импорт измерения из CSV</translation>
    </message>
    <message>
        <source>CSV for spreadsheets with a decimal comma (*.csv)</source>
        <translation>CSV для электронных таблиц с десятичной запятой (*.csv)</translation>
    </message>
    <message>
        <source>Object: %1</source>
        <translation>Объект: %1</translation>
    </message>
    <message>
        <source>Measurement: %1</source>
        <translation>Измерение: %1</translation>
    </message>
    <message>
        <source>Calibration verified</source>
        <translation>Калибровка проверена</translation>
    </message>
    <message>
        <source>Calibration not verified</source>
        <translation>Калибровка не проверена</translation>
    </message>
    <message>
        <source>&amp;Show All</source>
        <translation>&amp;Показать всё</translation>
    </message>
    <message>
        <source>Show every curve on the chart whole</source>
        <translation>Показать все кривые графика целиком</translation>
    </message>
    <message>
        <source>Restore &amp;Layout</source>
        <translation>Восстановить &amp;расположение</translation>
    </message>
    <message>
        <source>Put the docks back where they are by default</source>
        <translation>Вернуть панели на их места по умолчанию</translation>
    </message>
    <message>
        <source>The measurement was stopped after %1 points.
Keep the points measured so far?</source>
        <translation>Измерение остановлено после %1 точек.
Сохранить точки, измеренные до остановки?</translation>
    </message>
    <message>
        <source>The device is finishing its sweep, %1 left</source>
        <translation>Прибор завершает развёртку, осталось %1</translation>
    </message>
    <message>
        <source>%p%, %1 left</source>
        <translation>%p%, осталось %1</translation>
    </message>
</context>
<context>
    <name>ObjectComparisonDock</name>
    <message>
        <source>Whole-object comparison</source>
        <translation>Сравнение объекта</translation>
    </message>
    <message>
        <source>Bands:</source>
        <translation>Диапазоны:</translation>
    </message>
</context>
<context>
    <name>ObjectComparisonReport</name>
    <message>
        <source>No measured pair to compare.</source>
        <translation>Нет измеренных пар для сравнения.</translation>
    </message>
</context>
<context>
    <name>ObjectComparisonTable</name>
    <message>
        <source>Test type</source>
        <translation>Тип испытания</translation>
    </message>
    <message>
        <source>Reference (X)</source>
        <translation>Эталон (X)</translation>
    </message>
    <message>
        <source>Test (Y)</source>
        <translation>Измерение (Y)</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Заключение</translation>
    </message>
    <message>
        <source>Largest |Y-X|, dB</source>
        <translation>Макс. |Y − X|, дБ</translation>
    </message>
    <message>
        <source>Strongest resonance shift</source>
        <translation>Сдвиг резонанса</translation>
    </message>
    <message>
        <source>%1 % at %2 kHz, %3 dB</source>
        <translation>%1 % на %2 кГц, %3 дБ</translation>
    </message>
    <message>
        <source>Whole object against the baseline %1</source>
        <translation>Объект в сравнении с эталоном %1</translation>
    </message>
    <message>
        <source>Whole object: phases compared with each other</source>
        <translation>Объект: сравнение фаз между собой</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Схема</translation>
    </message>
    <message>
        <source>linked %1</source>
        <translation>соединены %1</translation>
    </message>
    <message>
        <source>grounded %1</source>
        <translation>заземлены %1</translation>
    </message>
    <message>
        <source>tap %1</source>
        <translation>РПН %1</translation>
    </message>
    <message>
        <source>measured the other way round</source>
        <translation>измерено в обратном направлении</translation>
    </message>
    <message>
        <source>%1 (for information: the middle limb)</source>
        <translation>%1 (для сведения: средний стержень)</translation>
    </message>
</context>
<context>
    <name>QAFRChart</name>
    <message>
        <source>Frequency : </source>
        <translation>Частота : </translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Гц</translation>
    </message>
    <message>
        <source>MHz</source>
        <translation>МГц</translation>
    </message>
    <message>
        <source>Move to bottom left</source>
        <translation>Переместить влево вниз</translation>
    </message>
    <message>
        <source>Move to bottom right</source>
        <translation>Переместить вправо вниз</translation>
    </message>
    <message>
        <source>Move to top center</source>
        <translation>Переместить в центр вверх</translation>
    </message>
    <message>
        <source>Move to top left</source>
        <translation>Переместить влево вверх</translation>
    </message>
    <message>
        <source>Move to top right</source>
        <translation>Переместить вправо вверх</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>дБ</translation>
    </message>
    <message>
        <source>grad</source>
        <translation>град</translation>
    </message>
    <message>
        <source>kHz</source>
        <translation>кГц</translation>
    </message>
    <message>
        <source>Difference, dB</source>
        <translation>Разность, дБ</translation>
    </message>
    <message>
        <source>AFR</source>
        <translation>АЧХ</translation>
    </message>
    <message>
        <source>PFR</source>
        <translation>ФЧХ</translation>
    </message>
    <message>
        <source>compared object</source>
        <translation>сравниваемый объект</translation>
    </message>
</context>
<context>
    <name>QMeasurement</name>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Comments: </source>
        <translation>Комментарий: </translation>
    </message>
    <message>
        <source>DETC position: </source>
        <translation>Положение устройства ПБВ: </translation>
    </message>
    <message>
        <source>Generator amplitude: </source>
        <translation>Амплитуда выходного напряжения генератора: </translation>
    </message>
    <message>
        <source>Generator connected to: </source>
        <translation>Выход генератора подключен к выводу: </translation>
    </message>
    <message>
        <source>Grounded object terminals: </source>
        <translation>Заземленные выводы: </translation>
    </message>
    <message>
        <source>Input 2 connected to: </source>
        <translation>Вход 2 прибора подключен к выводу: </translation>
    </message>
    <message>
        <source>Linked object terminals: </source>
        <translation>Выводы объекта измерения, соединенные вместе: </translation>
    </message>
    <message>
        <source>Load
Default</source>
        <translation>Загрузить значения по умолчанию</translation>
    </message>
    <message>
        <source>Measurement date: </source>
        <translation>Дата проведения измерения: </translation>
    </message>
    <message>
        <source>Measurement ID: </source>
        <translation>Измерение: </translation>
    </message>
    <message>
        <source>not given</source>
        <translation>не указана</translation>
    </message>
    <message>
        <source>Range set: </source>
        <translation>Набор диапазонов: </translation>
    </message>
    <message>
        <source>as in the table</source>
        <translation>как в таблице</translation>
    </message>
    <message>
        <source>%1: %2 points, about %3</source>
        <translation>%1: %2 точек, около %3</translation>
    </message>
    <message>
        <source>Measurement time: </source>
        <translation>Время окончания измерения: </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Применить и закрыть</translation>
    </message>
    <message>
        <source>OLTC position: </source>
        <translation>Положение устройства РПН: </translation>
    </message>
    <message>
        <source>Object filling: </source>
        <translation>Заполнение жидким диэлектриком: </translation>
    </message>
    <message>
        <source>Object tempereture: </source>
        <translation>Температура объекта измерений: </translation>
    </message>
    <message>
        <source>Previous OLTC position: </source>
        <translation>Предшествующее положение устройства РПН: </translation>
    </message>
    <message>
        <source>Unshielded cable length: </source>
        <translation>Длина неэкранированных соединений: </translation>
    </message>
    <message>
        <source>no</source>
        <translation>нет</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>да</translation>
    </message>
    <message>
        <source>Test type: </source>
        <translation>Тип испытания: </translation>
    </message>
    <message>
        <source>Estimated sweep duration: %1 (%2 points)</source>
        <translation>Ожидаемая длительность развёртки: %1 (точек: %2)</translation>
    </message>
    <message>
        <source>Range %1 has no points to measure: a run with it fails.</source>
        <translation>В диапазоне %1 нет ни одной точки: измерение с ним завершится ошибкой.</translation>
    </message>
</context>
<context>
    <name>QTransformer</name>
    <message>
        <source>not given</source>
        <translation>не указана</translation>
    </message>
    <message>
        <source> Loading</source>
        <translation> загружается</translation>
    </message>
    <message>
        <source>Orvix</source>
        <translation>Орвикс</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Невозможно записать файл %1:
%2.</translation>
    </message>
    <message>
        <source>Entity declarations are not supported</source>
        <translation>Объявления сущностей не поддерживаются</translation>
    </message>
    <message>
        <source>Edit Object Data</source>
        <translation>Редактировать данные объекта</translation>
    </message>
    <message>
        <source>Edit measurement: %1</source>
        <translation>Редактировать измерение: %1</translation>
    </message>
    <message>
        <source>Fill in the transformer information</source>
        <translation>Заполните информацию об объекте измерения</translation>
    </message>
    <message>
        <source>Measure </source>
        <translation>Измерение </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Применить и закрыть</translation>
    </message>
    <message>
        <source>Transformer Data Loading</source>
        <translation>Данные трансформатора загружаются</translation>
    </message>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Невозможно прочитать файл %1:
%2.</translation>
    </message>
    <message>
        <source>File %1 is damaged at line %2, column %3:
%4.</source>
        <translation>Файл %1 повреждён в строке %2, столбце %3:
%4.</translation>
    </message>
    <message>
        <source>this is not an ordinary file (a folder, a device or a pipe)</source>
        <translation>это не обычный файл (папка, устройство или канал)</translation>
    </message>
    <message>
        <source>Conclusion of %1: </source>
        <translation>Заключение от %1: </translation>
    </message>
    <message>
        <source>Test type</source>
        <translation>Тип испытания</translation>
    </message>
    <message>
        <source>Incomplete sweep: %1</source>
        <translation>Развертка не завершена: %1</translation>
    </message>
</context>
<context>
    <name>QTransformerModuleSettings</name>
    <message>
        <source>Check connection</source>
        <translation>Проверить связь</translation>
    </message>
    <message>
        <source>Asking the instrument on %1...</source>
        <translation>Опрос прибора на %1...</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Устройство</translation>
    </message>
    <message>
        <source>Device port : </source>
        <translation>Порт устройства: </translation>
    </message>
    <message>
        <source>automatic</source>
        <translation>автоматически</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Выбрать...</translation>
    </message>
    <message>
        <source>HTML files (*.html)</source>
        <translation>HTML файлы (*.html)</translation>
    </message>
    <message>
        <source>Measurement parameters</source>
        <translation>Параметры измерения</translation>
    </message>
    <message>
        <source>Page template : </source>
        <translation>Шаблон основной страницы отчета: </translation>
    </message>
    <message>
        <source>Paths</source>
        <translation>Пути</translation>
    </message>
    <message>
        <source>Select measure page .html template file</source>
        <translation>Выберите шаблон .html основной страницы отчета</translation>
    </message>
    <message>
        <source>Select title page .html template file</source>
        <translation>Выберите шаблон .html титульной страницы отчета</translation>
    </message>
    <message>
        <source>Select work directory</source>
        <translation>Выберите рабочую папку</translation>
    </message>
    <message>
        <source>Title template : </source>
        <translation>Шаблон титульной страницы отчета: </translation>
    </message>
    <message>
        <source>Work directory : </source>
        <translation>Рабочая папка: </translation>
    </message>
    <message>
        <source>Chart</source>
        <translation>График</translation>
    </message>
    <message>
        <source>Curves per kind on the chart</source>
        <translation>Кривых каждого вида на графике</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Архив</translation>
    </message>
    <message>
        <source>On this computer, in a file</source>
        <translation>На этом компьютере, в файле</translation>
    </message>
    <message>
        <source>On a PostgreSQL server, shared with others</source>
        <translation>На сервере PostgreSQL, общий с другими</translation>
    </message>
    <message>
        <source>Archive file : </source>
        <translation>Файл архива: </translation>
    </message>
    <message>
        <source>Server : </source>
        <translation>Сервер: </translation>
    </message>
    <message>
        <source>Port : </source>
        <translation>Порт: </translation>
    </message>
    <message>
        <source>Database : </source>
        <translation>База данных: </translation>
    </message>
    <message>
        <source>User : </source>
        <translation>Пользователь: </translation>
    </message>
    <message>
        <source>The password is never kept in the settings: it is taken from PostgreSQL's password file (~/.pgpass, or the file PGPASSFILE names), or asked for once per session when the server wants one.</source>
        <translation>Пароль никогда не хранится в настройках: он берётся из файла паролей PostgreSQL (~/.pgpass или файл, указанный в PGPASSFILE) или запрашивается один раз за сеанс, если сервер его требует.</translation>
    </message>
    <message>
        <source>Select archive file</source>
        <translation>Выберите файл архива</translation>
    </message>
    <message>
        <source>Archive files (*.sqlite);;All files (*)</source>
        <translation>Файлы архива (*.sqlite);;Все файлы (*)</translation>
    </message>
</context>
<context>
    <name>RecentFilesMenu</name>
    <message>
        <source>Recent &amp;Files</source>
        <translation>&amp;Последние файлы</translation>
    </message>
    <message>
        <source>file not found</source>
        <translation>файл не найден</translation>
    </message>
    <message>
        <source>not an ordinary file</source>
        <translation>не обычный файл</translation>
    </message>
    <message>
        <source>no permission to read</source>
        <translation>нет прав на чтение</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(нет)</translation>
    </message>
</context>
<context>
    <name>SweepPresets</name>
    <message>
        <source>Quick</source>
        <translation>Быстрая</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Обычная</translation>
    </message>
    <message>
        <source>Detailed</source>
        <translation>Подробная</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>this is not an ordinary file (a folder, a device or a pipe)</source>
        <translation>это не обычный файл (папка, устройство или канал)</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>the file could not be written whole</source>
        <translation>файл не удалось записать целиком</translation>
    </message>
</context>
<context>
    <name>TestPlan</name>
    <message>
        <source>Single-phase two-winding</source>
        <translation>Однофазный двухобмоточный</translation>
    </message>
    <message>
        <source>Three-phase two-winding</source>
        <translation>Трехфазный двухобмоточный</translation>
    </message>
    <message>
        <source>Autotransformer, no tertiary brought out</source>
        <translation>Автотрансформатор без выведенной обмотки НН</translation>
    </message>
    <message>
        <source>Autotransformer with the tertiary brought out</source>
        <translation>Автотрансформатор с выведенной обмоткой НН</translation>
    </message>
    <message>
        <source>Three-phase three-winding</source>
        <translation>Трехфазный трехобмоточный</translation>
    </message>
    <message>
        <source>Star with neutral</source>
        <translation>Звезда с нейтралью</translation>
    </message>
    <message>
        <source>Star</source>
        <translation>Звезда</translation>
    </message>
    <message>
        <source>Delta</source>
        <translation>Треугольник</translation>
    </message>
    <message>
        <source>Three-phase reactor</source>
        <translation>Трехфазный реактор</translation>
    </message>
    <message>
        <source>Single-phase reactor</source>
        <translation>Однофазный реактор</translation>
    </message>
    <message>
        <source>Zigzag with neutral</source>
        <translation>Зигзаг с нейтралью</translation>
    </message>
    <message>
        <source>Zigzag</source>
        <translation>Зигзаг</translation>
    </message>
    <message>
        <source>OLTC %1</source>
        <translation>РПН %1</translation>
    </message>
    <message>
        <source>DETC %1</source>
        <translation>ПБВ %1</translation>
    </message>
</context>
<context>
    <name>TestPlanDialog</name>
    <message>
        <source>New test plan</source>
        <translation>Новый план испытаний</translation>
    </message>
    <message>
        <source>Winding arrangement:</source>
        <translation>Схема обмоток:</translation>
    </message>
    <message>
        <source>HV winding:</source>
        <translation>Обмотка ВН:</translation>
    </message>
    <message>
        <source>MV winding:</source>
        <translation>Обмотка СН:</translation>
    </message>
    <message>
        <source>MV vector group (clock number):</source>
        <translation>Группа соединения СН (номер):</translation>
    </message>
    <message>
        <source>LV winding:</source>
        <translation>Обмотка НН:</translation>
    </message>
    <message>
        <source>LV vector group (clock number):</source>
        <translation>Группа соединения НН (номер):</translation>
    </message>
    <message>
        <source>Test types:</source>
        <translation>Виды испытаний:</translation>
    </message>
    <message>
        <source>Test type</source>
        <translation>Тип испытания</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Генератор</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Вход 2</translation>
    </message>
    <message>
        <source>Linked</source>
        <translation>Соединены</translation>
    </message>
    <message>
        <source>Grounded</source>
        <translation>Заземлены</translation>
    </message>
    <message>
        <source>Tap</source>
        <translation>РПН</translation>
    </message>
    <message>
        <source>Add measurements</source>
        <translation>Добавить измерения</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>for example YNd11 or Yн/Д-11</source>
        <translation>например YNd11 или Yн/Д-11</translation>
    </message>
    <message>
        <source>On-load tap changer (OLTC)</source>
        <translation>Устройство РПН</translation>
    </message>
    <message>
        <source>De-energised tap changer (DETC)</source>
        <translation>Устройство ПБВ</translation>
    </message>
    <message>
        <source>Vector group:</source>
        <translation>Схема и группа соединения:</translation>
    </message>
    <message>
        <source>Terminal marking:</source>
        <translation>Обозначение выводов:</translation>
    </message>
    <message>
        <source>extreme position:</source>
        <translation>крайнее положение:</translation>
    </message>
    <message>
        <source>further positions:</source>
        <translation>другие положения:</translation>
    </message>
    <message>
        <source>Limb</source>
        <translation>Стержень</translation>
    </message>
    <message>
        <source>on the HV winding</source>
        <translation>в обмотке ВН</translation>
    </message>
    <message>
        <source>on the MV winding</source>
        <translation>в обмотке СН</translation>
    </message>
    <message>
        <source>on the LV winding</source>
        <translation>в обмотке НН</translation>
    </message>
    <message>
        <source>for example 1</source>
        <translation>например 1</translation>
    </message>
    <message>
        <source>for example 9, 17</source>
        <translation>например 9, 17</translation>
    </message>
    <message>
        <source>Sweeps: %1, nominal time about %2</source>
        <translation>Измерений: %1, расчетное время около %2</translation>
    </message>
    <message>
        <source>The object's description gives no vector group: enter it above or choose the windings below.</source>
        <translation>В данных объекта не указана группа соединения обмоток: введите ее выше или выберите обмотки ниже.</translation>
    </message>
    <message>
        <source>The vector group &quot;%1&quot; could not be read: enter it as YNd11 or Yн/Д-11, or choose the windings below.</source>
        <translation>Не удалось прочитать группу соединения «%1»: введите ее в виде YNd11 или Yн/Д-11 либо выберите обмотки ниже.</translation>
    </message>
    <message>
        <source>Read as %1.</source>
        <translation>Прочитано как %1.</translation>
    </message>
</context>
<context>
    <name>TestType</name>
    <message>
        <source>Capacitive inter-winding</source>
        <translation>Межобмоточная емкостная</translation>
    </message>
    <message>
        <source>End-to-end open circuit</source>
        <translation>Сквозная, холостой ход</translation>
    </message>
    <message>
        <source>End-to-end short circuit</source>
        <translation>Сквозная, короткое замыкание</translation>
    </message>
    <message>
        <source>Inductive inter-winding</source>
        <translation>Межобмоточная индуктивная</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Другая</translation>
    </message>
    <message>
        <source>OC</source>
        <translation>ХХ</translation>
    </message>
    <message>
        <source>SC</source>
        <translation>КЗ</translation>
    </message>
    <message>
        <source>Cap.</source>
        <translation>Ёмк.</translation>
    </message>
    <message>
        <source>Ind.</source>
        <translation>Инд.</translation>
    </message>
    <message>
        <source>The sweep runs from a terminal to itself.</source>
        <translation>Измерение идёт с вывода на тот же вывод.</translation>
    </message>
    <message>
        <source>The linked terminals include the neutral of the shorted winding: a short-circuit sweep links its line terminals only.</source>
        <translation>Среди соединённых выводов есть нейтраль закорачиваемой обмотки: при опыте короткого замыкания соединяют только её линейные выводы.</translation>
    </message>
    <message>
        <source>The linked terminals are not the line terminals of one winding (such as a b c).</source>
        <translation>Соединённые выводы — не линейные выводы одной обмотки (например, a b c).</translation>
    </message>
    <message>
        <source>The linked terminals lie on the winding measured.</source>
        <translation>Соединённые выводы принадлежат измеряемой обмотке.</translation>
    </message>
</context>
<context>
    <name>ReportPages</name>
    <message>
        <source>Report date: %1</source>
        <translation>Дата отчета: %1</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Страница %1 из %2</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Амплитуда</translation>
    </message>
    <message>
        <source>Phase</source>
        <translation>Фаза</translation>
    </message>
</context>
<context>
    <name>ReportConclusionDialog</name>
    <message>
        <source>Report Conclusion</source>
        <translation>Заключение отчета</translation>
    </message>
    <message>
        <source>Conclusion of the report, printed on its last page above the signatures:</source>
        <translation>Заключение по результатам измерений; печатается на последней странице отчета над подписями:</translation>
    </message>
    <message>
        <source>Keep the conclusion in the object's comments</source>
        <translation>Сохранить заключение в комментариях объекта</translation>
    </message>
    <message>
        <source>Create Report</source>
        <translation>Сформировать отчет</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Attention!</source>
        <translation>Внимание!</translation>
    </message>
    <message>
        <source>Discard the conclusion you typed?</source>
        <translation>Отказаться от введенного заключения?</translation>
    </message>
    <message>
        <source>Draft from the verdicts</source>
        <translation>Черновик по заключениям</translation>
    </message>
    <message>
        <source>Full protocol</source>
        <translation>Полный протокол</translation>
    </message>
    <message>
        <source>Report form:</source>
        <translation>Вид отчета:</translation>
    </message>
    <message>
        <source>Test report</source>
        <translation>Отчёт об испытании</translation>
    </message>
</context>
<context>
    <name>DiscardGuard</name>
    <message>
        <source>Attention!</source>
        <translation>Внимание!</translation>
    </message>
    <message>
        <source>Discard the changes you made?</source>
        <translation>Отказаться от внесенных изменений?</translation>
    </message>
</context>
<context>
    <name>SweepCompleteness</name>
    <message>
        <source>not measured</source>
        <translation>не измерено</translation>
    </message>
    <message>
        <source>complete</source>
        <translation>завершено</translation>
    </message>
    <message>
        <source>stopped at %1</source>
        <translation>остановлено на %1</translation>
    </message>
    <message>
        <source>%1 MHz</source>
        <translation>%1 МГц</translation>
    </message>
    <message>
        <source>%1 kHz</source>
        <translation>%1 кГц</translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation>%1 Гц</translation>
    </message>
</context>
<context>
    <name>ExchangeCommands</name>
    <message>
        <source>Open Exchange File...</source>
        <translation>Открыть файл обмена...</translation>
    </message>
    <message>
        <source>Open a whole test from an SFRA exchange file as the main object</source>
        <translation>Открыть всё испытание из файла обмена SFRA как основной объект</translation>
    </message>
    <message>
        <source>Export Object to Exchange File...</source>
        <translation>Экспорт объекта в файл обмена...</translation>
    </message>
    <message>
        <source>Write the whole object with every sweep to an SFRA exchange file</source>
        <translation>Записать весь объект со всеми измерениями в файл обмена SFRA</translation>
    </message>
    <message>
        <source>Export Sweeps to CSV Folder...</source>
        <translation>Экспорт измерений в папку CSV...</translation>
    </message>
    <message>
        <source>Write one CSV file per sweep into a folder</source>
        <translation>Записать каждое измерение в отдельный файл CSV в папке</translation>
    </message>
    <message>
        <source>Export Indicators Table...</source>
        <translation>Экспорт таблицы показателей...</translation>
    </message>
    <message>
        <source>Write every sweep&apos;s indicators against its reference to a CSV table</source>
        <translation>Записать показатели каждого измерения относительно опорного в таблицу CSV</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Ошибка!</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>Write the tables for a Russian Excel (semicolons, decimal comma, UTF-8 with a byte order mark)?
No writes them with commas and a decimal point.</source>
        <translation>Записать таблицы для русского Excel (точка с запятой, десятичная запятая, UTF-8 с BOM)?
«Нет» — запятые и десятичная точка.</translation>
    </message>
    <message>
        <source>Open SFRA exchange file</source>
        <translation>Открыть файл обмена SFRA</translation>
    </message>
    <message>
        <source>SFRA exchange files (*.sfra.json);;JSON files (*.json);;All files (*)</source>
        <translation>Файлы обмена SFRA (*.sfra.json);;Файлы JSON (*.json);;Все файлы (*)</translation>
    </message>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Невозможно прочитать файл %1:
%2.</translation>
    </message>
    <message>
        <source>The file %1 is not a JSON document (line %2: %3); nothing was opened.</source>
        <translation>Файл %1 — не документ JSON (строка %2: %3); ничего не открыто.</translation>
    </message>
    <message>
        <source>The file %1 is not an SFRA exchange file; nothing was opened.</source>
        <translation>Файл %1 — не файл обмена SFRA; ничего не открыто.</translation>
    </message>
    <message>
        <source>The file %1 is of exchange format version %2, which this program cannot read; nothing was opened.</source>
        <translation>Файл %1 записан в версии %2 формата обмена, которую эта программа прочитать не может; ничего не открыто.</translation>
    </message>
    <message>
        <source>The file %1 holds a value that cannot be read at %2 (%3); nothing was opened.</source>
        <translation>В файле %1 не читается значение %2 (%3); ничего не открыто.</translation>
    </message>
    <message>
        <source>Export object to SFRA exchange file</source>
        <translation>Экспорт объекта в файл обмена SFRA</translation>
    </message>
    <message>
        <source>SFRA exchange files (*.sfra.json)</source>
        <translation>Файлы обмена SFRA (*.sfra.json)</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Невозможно записать файл %1:
%2.</translation>
    </message>
    <message>
        <source>The object has no sweeps to export.</source>
        <translation>У объекта нет измерений для экспорта.</translation>
    </message>
    <message>
        <source>Export sweeps to a folder of CSV files</source>
        <translation>Экспорт измерений в папку файлов CSV</translation>
    </message>
    <message>
        <source>Object: %1</source>
        <translation>Объект: %1</translation>
    </message>
    <message>
        <source>Measurement: %1</source>
        <translation>Измерение: %1</translation>
    </message>
    <message>
        <source>Files written before it: %1.</source>
        <translation>Файлов записано до него: %1.</translation>
    </message>
    <message>
        <source>Sweeps written to %1: %2.</source>
        <translation>Измерений записано в %1: %2.</translation>
    </message>
    <message>
        <source>No sweep of the object has a reference to be compared with: open the baseline with Compare Objects, or measure the other phases.</source>
        <translation>Ни одному измерению объекта не с чем сравниться: откройте базовые данные командой «Сравнить объекты» или измерьте другие фазы.</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Файлы CSV (*.csv)</translation>
    </message>
    <message>
        <source>CSV for a Russian Excel (*.csv)</source>
        <translation>CSV для русского Excel (*.csv)</translation>
    </message>
    <message>
        <source>Export indicators table</source>
        <translation>Экспорт таблицы показателей</translation>
    </message>
    <message>
        <source>this is not an ordinary file (a folder, a device or a pipe)</source>
        <translation>это не обычный файл (папка, устройство или канал)</translation>
    </message>
    <message>
        <source>The file %1 is larger than any exchange file; nothing was opened.</source>
        <translation>Файл %1 больше любого файла обмена; ничего не открыто.</translation>
    </message>
    <message>
        <source>Import Sweeps from Text File...</source>
        <translation>Импорт измерений из текстового файла...</translation>
    </message>
    <message>
        <source>Read sweeps from another instrument&apos;s text export into the main object</source>
        <translation>Прочитать измерения из текстового файла другого прибора в основной объект</translation>
    </message>
    <message>
        <source>Import Sweeps from Text Folder...</source>
        <translation>Импорт измерений из папки текстовых файлов...</translation>
    </message>
    <message>
        <source>Read the sweeps of every text export in a folder into the main object</source>
        <translation>Прочитать измерения из всех текстовых файлов папки в основной объект</translation>
    </message>
    <message>
        <source>Import sweeps from a text file</source>
        <translation>Импорт измерений из текстового файла</translation>
    </message>
    <message>
        <source>Text tables (*.csv *.txt *.tsv *.dat);;All files (*)</source>
        <translation>Текстовые таблицы (*.csv *.txt *.tsv *.dat);;Все файлы (*)</translation>
    </message>
    <message>
        <source>Import sweeps from a folder of text files</source>
        <translation>Импорт измерений из папки текстовых файлов</translation>
    </message>
    <message>
        <source>The folder %1 holds no text files (*.csv, *.txt, *.tsv, *.dat).</source>
        <translation>В папке %1 нет текстовых файлов (*.csv, *.txt, *.tsv, *.dat).</translation>
    </message>
    <message>
        <source>The folder %1 holds %2 text files; at most %3 are imported at once.</source>
        <translation>В папке %1 текстовых файлов: %2; за один раз импортируется не больше %3.</translation>
    </message>
    <message>
        <source>The file %1 is too large for a text export of sweeps; nothing was imported.</source>
        <translation>Файл %1 слишком велик для текстового файла измерений; ничего не импортировано.</translation>
    </message>
    <message>
        <source>Imported from %1</source>
        <translation>Импортировано из %1</translation>
    </message>
</context>
<context>
    <name>CsvImportDialog</name>
    <message>
        <source>Import Sweeps from Text Files</source>
        <translation>Импорт измерений из текстовых файлов</translation>
    </message>
    <message>
        <source>as found in each file</source>
        <translation>как найдено в каждом файле</translation>
    </message>
    <message>
        <source>tab</source>
        <translation>табуляция</translation>
    </message>
    <message>
        <source>semicolon</source>
        <translation>точка с запятой</translation>
    </message>
    <message>
        <source>comma</source>
        <translation>запятая</translation>
    </message>
    <message>
        <source>blanks</source>
        <translation>пробелы</translation>
    </message>
    <message>
        <source>decimal comma</source>
        <translation>десятичная запятая</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Гц</translation>
    </message>
    <message>
        <source>kHz</source>
        <translation>кГц</translation>
    </message>
    <message>
        <source>MHz</source>
        <translation>МГц</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>дБ</translation>
    </message>
    <message>
        <source>linear ratio</source>
        <translation>отношение (разы)</translation>
    </message>
    <message>
        <source>linear, %</source>
        <translation>отношение, %</translation>
    </message>
    <message>
        <source>degrees</source>
        <translation>градусы</translation>
    </message>
    <message>
        <source>radians</source>
        <translation>радианы</translation>
    </message>
    <message>
        <source>Frequency, amplitude and phase column of each sweep, counted from 1, sweeps separated by &quot;;&quot;: &quot;1 2 3; 1 4 5&quot;. &quot;-&quot; for no phase.</source>
        <translation>Столбцы частоты, амплитуды и фазы каждого измерения, считая с 1, измерения через «;»: «1 2 3; 1 4 5». «-» — без фазы.</translation>
    </message>
    <message>
        <source>Encoding:</source>
        <translation>Кодировка:</translation>
    </message>
    <message>
        <source>Separator:</source>
        <translation>Разделитель:</translation>
    </message>
    <message>
        <source>Header lines:</source>
        <translation>Строк заголовка:</translation>
    </message>
    <message>
        <source>Frequency in:</source>
        <translation>Частота в:</translation>
    </message>
    <message>
        <source>Amplitude in:</source>
        <translation>Амплитуда в:</translation>
    </message>
    <message>
        <source>Phase in:</source>
        <translation>Фаза в:</translation>
    </message>
    <message>
        <source>Column groups:</source>
        <translation>Группы столбцов:</translation>
    </message>
    <message>
        <source>profile name</source>
        <translation>имя профиля</translation>
    </message>
    <message>
        <source>Save Profile</source>
        <translation>Сохранить профиль</translation>
    </message>
    <message>
        <source>Profile:</source>
        <translation>Профиль:</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Точек</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Вход</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Linked</source>
        <translation>Соединены</translation>
    </message>
    <message>
        <source>Grounded</source>
        <translation>Заземлены</translation>
    </message>
    <message>
        <source>On-load tap</source>
        <translation>Положение РПН</translation>
    </message>
    <message>
        <source>De-energised tap</source>
        <translation>Положение ПБВ</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Файл:</translation>
    </message>
    <message>
        <source>Lines that cannot be taken as they are:</source>
        <translation>Строки, которые нельзя взять как есть:</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>Sweeps: fill in the connection, taps and date as on the test sheet, so that they pair with the measured ones.</source>
        <translation>Измерения: заполните схему, положения переключателей и дату, как в протоколе, чтобы они сопоставлялись с измеренными.</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>и ещё %1</translation>
    </message>
    <message>
        <source>Sweeps to import: %1.</source>
        <translation>Измерений к импорту: %1.</translation>
    </message>
    <message>
        <source>Every sweep needs at least two points that can be read; change the mapping or leave the file out.</source>
        <translation>В каждом измерении нужны хотя бы две читаемые точки; измените соответствие столбцов или уберите файл.</translation>
    </message>
    <message>
        <source>... %1 lines in all</source>
        <translation>... всего строк: %1</translation>
    </message>
    <message>
        <source>not numbers where the columns expect them, left out</source>
        <translation>не числа там, где их ждут столбцы; пропущена</translation>
    </message>
    <message>
        <source>a value that is not a finite number, left out</source>
        <translation>значение — не конечное число; пропущена</translation>
    </message>
    <message>
        <source>a frequency that is not positive, left out</source>
        <translation>частота не положительна; пропущена</translation>
    </message>
    <message>
        <source>the frequency falls</source>
        <translation>частота убывает</translation>
    </message>
    <message>
        <source>the frequency repeats</source>
        <translation>частота повторяется</translation>
    </message>
    <message>
        <source>a frequency outside the instrument&apos;s 20 Hz to 2 MHz</source>
        <translation>частота вне диапазона прибора 20 Гц – 2 МГц</translation>
    </message>
    <message>
        <source>, sweep %1</source>
        <translation>, измерение %1</translation>
    </message>
    <message>
        <source>line %1%2: %3: %4</source>
        <translation>строка %1%2: %3: %4</translation>
    </message>
</context>
<context>
    <name>QAFRChart</name>
    <message>
        <source>measurement in progress</source>
        <translation>идёт измерение</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Амплитуда</translation>
    </message>
    <message>
        <source>Impedance</source>
        <translation>Импеданс</translation>
    </message>
    <message>
        <source>Admittance</source>
        <translation>Адмиттанс</translation>
    </message>
    <message>
        <source>No frequency regions</source>
        <translation>Без частотных областей</translation>
    </message>
    <message>
        <source>IEC frequency regions</source>
        <translation>Частотные области МЭК</translation>
    </message>
    <message>
        <source>DL/T 911 frequency bands</source>
        <translation>Полосы DL/T 911</translation>
    </message>
    <message>
        <source>Cursors</source>
        <translation>Курсоры</translation>
    </message>
    <message>
        <source>Mark resonances</source>
        <translation>Отметить резонансы</translation>
    </message>
    <message>
        <source>Mark resonance shifts</source>
        <translation>Отметить сдвиги резонансов</translation>
    </message>
    <message>
        <source>Ohm</source>
        <translation>Ом</translation>
    </message>
    <message>
        <source>S</source>
        <translation>См</translation>
    </message>
    <message>
        <source>Impedance |Z|, %1</source>
        <translation>Импеданс |Z|, %1</translation>
    </message>
    <message>
        <source>Phase of Z, %1</source>
        <translation>Фаза Z, %1</translation>
    </message>
    <message>
        <source>Admittance |Y|, %1</source>
        <translation>Адмиттанс |Y|, %1</translation>
    </message>
    <message>
        <source>Phase of Y, %1</source>
        <translation>Фаза Y, %1</translation>
    </message>
    <message>
        <source>Core</source>
        <translation>Сердечник</translation>
    </message>
    <message>
        <source>Winding interaction</source>
        <translation>Взаимодействие обмоток</translation>
    </message>
    <message>
        <source>Windings</source>
        <translation>Обмотки</translation>
    </message>
    <message>
        <source>Leads and set-up</source>
        <translation>Отводы и схема</translation>
    </message>
    <message>
        <source>LF band</source>
        <translation>Полоса НЧ</translation>
    </message>
    <message>
        <source>MF band</source>
        <translation>Полоса СЧ</translation>
    </message>
    <message>
        <source>HF band</source>
        <translation>Полоса ВЧ</translation>
    </message>
    <message>
        <source>Cursor 1: %1    Cursor 2: %2</source>
        <translation>Курсор 1: %1    Курсор 2: %2</translation>
    </message>
    <message>
        <source>%1 dB (%2 %), %3°</source>
        <translation>%1 дБ (%2 %), %3°</translation>
    </message>
    <message>
        <source>Y − X:  %1  |  %2</source>
        <translation>Y − X:  %1  |  %2</translation>
    </message>
</context>
<context>
    <name>Impedance</name>
    <message>
        <source>Hz</source>
        <translation>Гц</translation>
    </message>
    <message>
        <source>H</source>
        <translation>Гн</translation>
    </message>
    <message>
        <source>Ohm</source>
        <translation>Ом</translation>
    </message>
    <message>
        <source>F</source>
        <translation>Ф</translation>
    </message>
    <message>
        <source>M</source>
        <translation>М</translation>
    </message>
    <message>
        <source>k</source>
        <translation>к</translation>
    </message>
    <message>
        <source>m</source>
        <translation>м</translation>
    </message>
    <message>
        <source>µ</source>
        <translation>мк</translation>
    </message>
    <message>
        <source>n</source>
        <translation>н</translation>
    </message>
    <message>
        <source>p</source>
        <translation>п</translation>
    </message>
    <message>
        <source>Magnetising inductance %1 (Im Z / ω at %2, open-circuit sweep)</source>
        <translation>Индуктивность намагничивания %1 (Im Z / ω при %2, опыт холостого хода)</translation>
    </message>
    <message>
        <source>Leakage impedance %1 at %2, inductance %3 (R + jωL read at %4, short-circuit sweep)</source>
        <translation>Сопротивление КЗ %1 при %2, индуктивность рассеяния %3 (R + jωL при %4, опыт короткого замыкания)</translation>
    </message>
    <message>
        <source>Nameplate u_k·U²/S = %1, deviation %2 %</source>
        <translation>По паспорту u_k·U²/S = %1, отклонение %2 %</translation>
    </message>
    <message>
        <source>No nameplate comparison: short-circuit voltage, rated voltage or power missing</source>
        <translation>Сравнения с паспортом нет: не заданы напряжение КЗ, номинальное напряжение или мощность</translation>
    </message>
    <message>
        <source>Capacitance %1 (median Im Y / ω over %2 points, %3 – %4, capacitive inter-winding sweep)</source>
        <translation>Ёмкость %1 (медиана Im Y / ω по %2 точкам, %3 – %4, ёмкостный межобмоточный опыт)</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Chart &amp;Quantity</source>
        <translation>&amp;Величина на графике</translation>
    </message>
    <message>
        <source>Frequency &amp;Regions</source>
        <translation>&amp;Частотные области</translation>
    </message>
</context>
<context>
    <name>DeviceProbe</name>
    <message>
        <source>The instrument answered on %1 and identified itself.</source>
        <translation>Прибор ответил на %1 и опознан.</translation>
    </message>
    <message>
        <source>No port is chosen: choose the instrument&apos;s port in the list or type its name.</source>
        <translation>Порт не выбран: выберите порт прибора в списке или введите его имя.</translation>
    </message>
    <message>
        <source>Cannot open %1: no permission. On Linux join the group dialout (sudo usermod -aG dialout $USER) and log in again.</source>
        <translation>Не удаётся открыть %1: нет прав. В Linux войдите в группу dialout (sudo usermod -aG dialout $USER) и заново войдите в систему.</translation>
    </message>
    <message>
        <source>Cannot open %1: %2.</source>
        <translation>Не удаётся открыть %1: %2.</translation>
    </message>
    <message>
        <source>No answer on %1. Check that the instrument is switched on and that its cable is plugged into this port.</source>
        <translation>Нет ответа на %1. Проверьте, что прибор включён и его кабель подключён к этому порту.</translation>
    </message>
    <message>
        <source>Something answered on %1, but not as the instrument (%2): another device is on this port, or the line is damaged.</source>
        <translation>На %1 ответило устройство, но не прибор (%2): к этому порту подключено другое устройство, или линия повреждена.</translation>
    </message>
    <message>
        <source>serial number %1</source>
        <translation>серийный номер %1</translation>
    </message>
</context>
<context>
    <name>TerminalNotations</name>
    <message>
        <source>GOST: A B C / X Y Z / 0, a b c / x y z / 0</source>
        <translation>ГОСТ: A B C / X Y Z / 0, a b c / x y z / 0</translation>
    </message>
    <message>
        <source>IEC: 1U 1V 1W / 1N, 2U 2V 2W / 2N</source>
        <translation>МЭК: 1U 1V 1W / 1N, 2U 2V 2W / 2N</translation>
    </message>
    <message>
        <source>IEEE: H1 H2 H3 / H0, X1 X2 X3 / X0</source>
        <translation>IEEE: H1 H2 H3 / H0, X1 X2 X3 / X0</translation>
    </message>
    <message>
        <source>Latin: A B C N, a b c n, Am Bm Cm Nm</source>
        <translation>Латиница: A B C N, a b c n, Am Bm Cm Nm</translation>
    </message>
</context>
<context>
    <name>TestReport</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1 dB at %2</source>
        <translation>%1 дБ на %2</translation>
    </message>
    <message>
        <source>%1, baseline: %2</source>
        <translation>%1, базовое: %2</translation>
    </message>
    <message>
        <source>20 kHz – 1 MHz</source>
        <translation>20 кГц – 1 МГц</translation>
    </message>
    <message>
        <source>2–20 kHz</source>
        <translation>2–20 кГц</translation>
    </message>
    <message>
        <source>All %1 compared sweeps agree: verdict «%2».</source>
        <translation>Все сравненные развертки (%1) совпадают: заключение «%2».</translation>
    </message>
    <message>
        <source>Baseline test: %1.</source>
        <translation>Базовое испытание: %1.</translation>
    </message>
    <message>
        <source>CC</source>
        <translation>CC</translation>
    </message>
    <message>
        <source>Calibration date</source>
        <translation>Дата поверки</translation>
    </message>
    <message>
        <source>Compared with the baseline test of</source>
        <translation>Сравнение с базовым испытанием</translation>
    </message>
    <message>
        <source>Conditions</source>
        <translation>Условия</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Соединение</translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation>Дата и время</translation>
    </message>
    <message>
        <source>Date of the test</source>
        <translation>Дата испытания</translation>
    </message>
    <message>
        <source>Deviations were found on %1 of %2 compared sweeps:</source>
        <translation>Отклонения обнаружены на %1 из %2 сравненных разверток:</translation>
    </message>
    <message>
        <source>HV</source>
        <translation>ВН</translation>
    </message>
    <message>
        <source>MV</source>
        <translation>СН</translation>
    </message>
    <message>
        <source>LV</source>
        <translation>НН</translation>
    </message>
    <message>
        <source>Incomplete sweeps: %1.</source>
        <translation>Не завершены: %1.</translation>
    </message>
    <message>
        <source>Indicators</source>
        <translation>Показатели</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>Прибор</translation>
    </message>
    <message>
        <source>Largest deviation</source>
        <translation>Наибольшее отклонение</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Место установки</translation>
    </message>
    <message>
        <source>Manufacturer</source>
        <translation>Изготовитель</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Наименование</translation>
    </message>
    <message>
        <source>No baseline test was given: the phases were compared with each other.</source>
        <translation>Базовое испытание не задано: фазы сравнены между собой.</translation>
    </message>
    <message>
        <source>No pair of sweeps could be compared.</source>
        <translation>Ни одну пару разверток сравнить не удалось.</translation>
    </message>
    <message>
        <source>Not measured: %1 of %2 planned sweeps.</source>
        <translation>Не измерены: %1 из %2 запланированных разверток.</translation>
    </message>
    <message>
        <source>Object</source>
        <translation>Объект</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Эксплуатирующая организация</translation>
    </message>
    <message>
        <source>Owner</source>
        <translation>Владелец</translation>
    </message>
    <message>
        <source>Phase</source>
        <translation>Фаза</translation>
    </message>
    <message>
        <source>Planned sweeps</source>
        <translation>Запланированные развертки</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Точек</translation>
    </message>
    <message>
        <source>Rated power</source>
        <translation>Номинальная мощность</translation>
    </message>
    <message>
        <source>Rated voltage</source>
        <translation>Номинальное напряжение</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Причина испытания</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Заводской номер</translation>
    </message>
    <message>
        <source>Site and organisations</source>
        <translation>Место и организации</translation>
    </message>
    <message>
        <source>Site</source>
        <translation>Подстанция</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>Sweep frequency response analysis of %1</source>
        <translation>Частотный анализ отклика (FRA): %1</translation>
    </message>
    <message>
        <source>Tap</source>
        <translation>Отпайка</translation>
    </message>
    <message>
        <source>Test report</source>
        <translation>Отчёт об испытании</translation>
    </message>
    <message>
        <source>Test type</source>
        <translation>Вид испытания</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Испытание</translation>
    </message>
    <message>
        <source>Testing organisation</source>
        <translation>Испытательная организация</translation>
    </message>
    <message>
        <source>The test of %1 was compared with the baseline test of %2.</source>
        <translation>Испытание от %1 сравнено с базовым испытанием %2.</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Vector group</source>
        <translation>Схема и группа соединения</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Заключение</translation>
    </message>
    <message>
        <source>Verdicts against the baseline test of %1; the largest deviation is |Y − X| over the common range of the two sweeps.</source>
        <translation>Заключения — относительно базового испытания %1; наибольшее отклонение — |Y − X| в общем диапазоне двух разверток.</translation>
    </message>
    <message>
        <source>Whole object against the baseline test of %1</source>
        <translation>Объект целиком в сравнении с базовым испытанием %1</translation>
    </message>
    <message>
        <source>Year of manufacture</source>
        <translation>Год выпуска</translation>
    </message>
    <message>
        <source>above 1 MHz</source>
        <translation>выше 1 МГц</translation>
    </message>
    <message>
        <source>below 2 kHz</source>
        <translation>ниже 2 кГц</translation>
    </message>
    <message>
        <source>grounded %1</source>
        <translation>заземлены %1</translation>
    </message>
    <message>
        <source>linked %1</source>
        <translation>закорочены %1</translation>
    </message>
    <message>
        <source>no baseline sweep</source>
        <translation>нет базовой развертки</translation>
    </message>
    <message>
        <source>no baseline</source>
        <translation>нет базового</translation>
    </message>
    <message>
        <source>none: the phases are compared with each other</source>
        <translation>нет: фазы сравнены между собой</translation>
    </message>
    <message>
        <source>not given</source>
        <translation>не указана</translation>
    </message>
    <message>
        <source>not measured</source>
        <translation>не измерено</translation>
    </message>
    <message>
        <source>tap %1</source>
        <translation>отпайка %1</translation>
    </message>
    <message>
        <source>the core (magnetising inductance, remanent magnetisation)</source>
        <translation>магнитопровод (индуктивность намагничивания, остаточная намагниченность)</translation>
    </message>
    <message>
        <source>the interaction of the windings</source>
        <translation>взаимодействие обмоток</translation>
    </message>
    <message>
        <source>the largest deviation %1 dB at %2, in the region %3 (%4)</source>
        <translation>наибольшее отклонение %1 дБ на %2, область «%3» (%4)</translation>
    </message>
    <message>
        <source>the leads and the measuring set-up</source>
        <translation>выводы и измерительная схема</translation>
    </message>
    <message>
        <source>the structure of the winding under test</source>
        <translation>конструкция испытуемой обмотки</translation>
    </message>
    <message>
        <source>%1 dB</source>
        <translation>%1 дБ</translation>
    </message>
</context>
</TS>
