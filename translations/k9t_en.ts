<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>k9t::About</name>
    <message>
        <source>%1（编译时为 %2）</source>
        <translation>%1 (built with %2)</translation>
    </message>
    <message>
        <source>k9t-tool %1
Qt %2
许可证：GPL-3.0-or-later。本程序不提供任何担保。
</source>
        <translation>k9t-tool %1
Qt %2
Licence: GPL-3.0-or-later. This program comes with ABSOLUTELY NO WARRANTY.
</translation>
    </message>
    <message>
        <source>K9T 自动换样系统 调试工具
版本 %1
Qt 版本 %2

许可证：GNU 通用公共许可证第 3 版或（由您选择）任何更高版本（GPL-3.0-or-later）。
本程序是自由软件，您可以在该许可证的条款下复制、修改和再发布；本程序不提供任何担保。

本程序使用 Qt 6（LGPL-3.0）和 Qt Charts（GPL-3.0）。</source>
        <translation>K9T sample changer commissioning tool
Version %1
Qt version %2

Licence: GNU General Public License version 3 or (at your option) any later version (GPL-3.0-or-later).
This program is free software: you may copy, modify and redistribute it under the terms of that licence; it comes with ABSOLUTELY NO WARRANTY.

This program uses Qt 6 (LGPL-3.0) and Qt Charts (GPL-3.0).</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>按 F1 打开使用说明。</source>
        <translation>Press F1 for the manual.</translation>
    </message>
    <message>
        <source>使用说明</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>许可证全文、所用程序库的声明和源代码说明在：
%1</source>
        <translation>The licence texts, the notices of the libraries it uses and where its sources are:
%1</translation>
    </message>
</context>
<context>
    <name>k9t::Captions</name>
    <message>
        <source>步距角</source>
        <translation>step angle</translation>
    </message>
    <message>
        <source>驱动器细分</source>
        <translation>driver microsteps</translation>
    </message>
    <message>
        <source>启动频率</source>
        <translation>start frequency</translation>
    </message>
    <message>
        <source>加减频率</source>
        <translation>acceleration frequency</translation>
    </message>
    <message>
        <source>螺距</source>
        <translation>lead</translation>
    </message>
    <message>
        <source>机械零点信号</source>
        <translation>home signal</translation>
    </message>
    <message>
        <source>停止模式</source>
        <translation>stop mode</translation>
    </message>
    <message>
        <source>手动速度</source>
        <translation>jog speed</translation>
    </message>
    <message>
        <source>运行距离</source>
        <translation>run distance</translation>
    </message>
    <message>
        <source>手动方向</source>
        <translation>jog direction</translation>
    </message>
    <message>
        <source>单次运行到位</source>
        <translation>single run in position</translation>
    </message>
    <message>
        <source>正限位信号</source>
        <translation>forward limit signal</translation>
    </message>
    <message>
        <source>反限位信号</source>
        <translation>reverse limit signal</translation>
    </message>
    <message>
        <source>设备ID号</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>工程启动信号</source>
        <translation>Project start signal</translation>
    </message>
    <message>
        <source>工程停止（急停）信号</source>
        <translation>Project stop (emergency stop) signal</translation>
    </message>
    <message>
        <source>运行次数</source>
        <translation>Run count</translation>
    </message>
    <message>
        <source>坐标</source>
        <translation>coordinate</translation>
    </message>
    <message>
        <source>工程号</source>
        <translation>Project number</translation>
    </message>
    <message>
        <source>工程总步数</source>
        <translation>Total steps</translation>
    </message>
    <message>
        <source>启动输入</source>
        <translation>Start input</translation>
    </message>
    <message>
        <source>运行方向</source>
        <translation>direction</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>speed</translation>
    </message>
    <message>
        <source>距离</source>
        <translation>distance</translation>
    </message>
    <message>
        <source>输出开/关</source>
        <translation>Output on/off</translation>
    </message>
    <message>
        <source>本步运行完延时</source>
        <translation>Delay after the step</translation>
    </message>
    <message>
        <source>循环起始步</source>
        <translation>Loop first step</translation>
    </message>
    <message>
        <source>循环结束步</source>
        <translation>Loop last step</translation>
    </message>
    <message>
        <source>步循环次数</source>
        <translation>Loop repetitions</translation>
    </message>
    <message>
        <source>当前步</source>
        <translation>Current step</translation>
    </message>
    <message>
        <source>正在运行的步</source>
        <translation>Running step</translation>
    </message>
    <message>
        <source>输入1状态</source>
        <translation>Input 1 state</translation>
    </message>
    <message>
        <source>输入2状态</source>
        <translation>Input 2 state</translation>
    </message>
    <message>
        <source>输入3状态</source>
        <translation>Input 3 state</translation>
    </message>
    <message>
        <source>输入4状态</source>
        <translation>Input 4 state</translation>
    </message>
    <message>
        <source>输入5状态</source>
        <translation>Input 5 state</translation>
    </message>
    <message>
        <source>输出1状态</source>
        <translation>Output 1 state</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>state</translation>
    </message>
    <message>
        <source>工程循环次数</source>
        <translation>Project loops</translation>
    </message>
    <message>
        <source>停止输入</source>
        <translation>Stop input</translation>
    </message>
    <message>
        <source>输出2状态</source>
        <translation>Output 2 state</translation>
    </message>
    <message>
        <source>输出3状态</source>
        <translation>Output 3 state</translation>
    </message>
    <message>
        <source>往返次数</source>
        <translation>round trips</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>0相对/1绝对</source>
        <translation>0 relative / 1 absolute</translation>
    </message>
    <message>
        <source>运行方式</source>
        <translation>run mode</translation>
    </message>
    <message>
        <source>正转启动信号</source>
        <translation>forward start signal</translation>
    </message>
    <message>
        <source>反转启动信号</source>
        <translation>reverse start signal</translation>
    </message>
    <message>
        <source>参数保存</source>
        <translation>Save parameters</translation>
    </message>
    <message>
        <source>工程读取</source>
        <translation>Read project</translation>
    </message>
    <message>
        <source>参数清零</source>
        <translation>Clear parameters</translation>
    </message>
    <message>
        <source>工程停止（急停）</source>
        <translation>Project stop (emergency stop)</translation>
    </message>
    <message>
        <source>正转</source>
        <translation>forward</translation>
    </message>
    <message>
        <source>反转</source>
        <translation>reverse</translation>
    </message>
    <message>
        <source>回数据零</source>
        <translation>return to data zero</translation>
    </message>
    <message>
        <source>单次运行</source>
        <translation>single run</translation>
    </message>
    <message>
        <source>工程启动</source>
        <translation>Project start</translation>
    </message>
    <message>
        <source>回机械零</source>
        <translation>home (mechanical zero)</translation>
    </message>
    <message>
        <source>坐标清零</source>
        <translation>clear coordinate</translation>
    </message>
    <message>
        <source>输出1开</source>
        <translation>Output 1 on</translation>
    </message>
    <message>
        <source>输出1关</source>
        <translation>Output 1 off</translation>
    </message>
    <message>
        <source>输出2开</source>
        <translation>Output 2 on</translation>
    </message>
    <message>
        <source>输出2关</source>
        <translation>Output 2 off</translation>
    </message>
    <message>
        <source>输出3开</source>
        <translation>Output 3 on</translation>
    </message>
    <message>
        <source>输出3关</source>
        <translation>Output 3 off</translation>
    </message>
    <message>
        <source>上一步</source>
        <translation>Previous step</translation>
    </message>
    <message>
        <source>下一步</source>
        <translation>Next step</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>stop</translation>
    </message>
    <message>
        <source>参数初始化</source>
        <translation>Reset parameters</translation>
    </message>
    <message>
        <source>电机%1%2</source>
        <translation>Motor %1 %2</translation>
    </message>
    <message>
        <source>%1（低16位）</source>
        <translation>%1 (low word)</translation>
    </message>
    <message>
        <source>%1（高16位）</source>
        <translation>%1 (high word)</translation>
    </message>
</context>
<context>
    <name>k9t::CaptureFile</name>
    <message>
        <source>第 %1 行%2</source>
        <translation>row %1 %2</translation>
    </message>
    <message>
        <source>文件是空的</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>第一行“%1”不是本程序的文件标记</source>
        <translation>the first line “%1” is not this tool&apos;s file mark</translation>
    </message>
    <message>
        <source>文件来自更新版本的程序（格式 %1），这个版本读不了</source>
        <translation>the file comes from a later version of the tool (format %1), which this version cannot read</translation>
    </message>
    <message>
        <source>缺少表头（时间、当前坐标1、当前坐标2）</source>
        <translation>the heads are missing (time, coordinate 1, coordinate 2)</translation>
    </message>
    <message>
        <source>表头应有 3 列（时间、当前坐标1、当前坐标2），这里有 %1 列</source>
        <translation>the heads should have 3 columns (time, coordinate 1, coordinate 2), not %1</translation>
    </message>
    <message>
        <source>这不是本程序导出的坐标曲线或运行记录文件：第一行是“%1”</source>
        <translation>this is not a plot or run log this tool exported: its first line is “%1”</translation>
    </message>
    <message>
        <source>的时间“%1”不是“年-月-日 时:分:秒.毫秒”</source>
        <translation>has the time “%1”, which is not “year-month-day hours:minutes:seconds.milliseconds”</translation>
    </message>
    <message>
        <source>的时间“%1”不是一个数</source>
        <translation>has the time “%1”, which is not a number</translation>
    </message>
    <message>
        <source>的时间早于上一行</source>
        <translation>has a time before the row above</translation>
    </message>
    <message>
        <source>的%1“%2”不是一个数</source>
        <translation>has %1 “%2”, which is not a number</translation>
    </message>
    <message>
        <source>文件里没有任何坐标</source>
        <translation>the file holds no coordinate</translation>
    </message>
    <message>
        <source>无法打开“%1”：%2</source>
        <translation>Cannot open “%1”: %2</translation>
    </message>
    <message numerus="yes">
        <source>文件超过 %n 行，超出一次捕获的上限</source>
        <translation>
            <numerusform>the file has more than %n row, more than a capture holds</numerusform>
            <numerusform>the file has more than %n rows, more than a capture holds</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>应有 %n 列，这里有 %1 列</source>
        <translation>
            <numerusform>should have %n column, not %1</numerusform>
            <numerusform>should have %n columns, not %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::CapturePanel</name>
    <message>
        <source>触发捕获</source>
        <translation>Triggered capture</translation>
    </message>
    <message>
        <source>触发</source>
        <translation>Trigger</translation>
    </message>
    <message>
        <source>当前步变化</source>
        <translation>Step changes</translation>
    </message>
    <message>
        <source>输入或输出边沿</source>
        <translation>Input or output edge</translation>
    </message>
    <message>
        <source>电机状态变化</source>
        <translation>Motor state changes</translation>
    </message>
    <message>
        <source>运行次数变化</source>
        <translation>Run count changes</translation>
    </message>
    <message>
        <source>命令有结果</source>
        <translation>A command&apos;s outcome</translation>
    </message>
    <message>
        <source>线路中断或应答丢失</source>
        <translation>Line or reply lost</translation>
    </message>
    <message>
        <source>仅手动</source>
        <translation>By hand only</translation>
    </message>
    <message>
        <source>捕获在什么时候触发</source>
        <translation>When the capture triggers</translation>
    </message>
    <message>
        <source>变为第</source>
        <translation>To step</translation>
    </message>
    <message>
        <source>任意</source>
        <translation>any</translation>
    </message>
    <message>
        <source>当前步变为这一步时触发；空着：任何变化都触发</source>
        <translation>Triggers when the current step becomes this one; empty: on any change</translation>
    </message>
    <message>
        <source>OFF → ON</source>
        <translation>OFF → ON</translation>
    </message>
    <message>
        <source>ON → OFF</source>
        <translation>ON → OFF</translation>
    </message>
    <message>
        <source>任一变化</source>
        <translation>Either way</translation>
    </message>
    <message>
        <source>触发前</source>
        <translation>Before</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>保留触发之前的时间，最多 60 秒</source>
        <translation>The time kept before the trigger, at most 60 s</translation>
    </message>
    <message>
        <source>触发后</source>
        <translation>After</translation>
    </message>
    <message>
        <source>记录触发之后的时间，最多 3600 秒（一次捕获最多 500000 行）</source>
        <translation>The time recorded after the trigger, at most 3600 s (a capture holds at most 500000 rows)</translation>
    </message>
    <message>
        <source>单次</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>重复</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>单次：捕获一次后停止；重复：每次捕获后立即再等待触发</source>
        <translation>Single: stops after one capture; repeat: waits for the next trigger after each capture</translation>
    </message>
    <message>
        <source>保留</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source> 次</source>
        <translation> captures</translation>
    </message>
    <message>
        <source>程序保留最近的几次捕获（合计最多 2000000 行）</source>
        <translation>How many of the latest captures the tool keeps (at most 2000000 rows together)</translation>
    </message>
    <message>
        <source>开始捕获</source>
        <translation>Start capture</translation>
    </message>
    <message>
        <source>开始快速采样并等待触发；捕获期间坐标按线路允许的最快速度读取</source>
        <translation>Starts fast sampling and waits for the trigger; while capturing, the coordinates are read as fast as the line allows</translation>
    </message>
    <message>
        <source>停止捕获</source>
        <translation>Stop capture</translation>
    </message>
    <message>
        <source>停止等待；正在记录的捕获就此结束并保留</source>
        <translation>Stops waiting; a capture being recorded ends here and is kept</translation>
    </message>
    <message>
        <source>立即触发</source>
        <translation>Trigger now</translation>
    </message>
    <message>
        <source>不等条件，现在就触发</source>
        <translation>Triggers now, whatever the condition</translation>
    </message>
    <message>
        <source>未在捕获</source>
        <translation>Not capturing</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>曲线显示实时数据、保留的捕获或打开的文件</source>
        <translation>The plot shows the live data, a capture kept or a file opened</translation>
    </message>
    <message>
        <source>打开…</source>
        <translation>Open…</translation>
    </message>
    <message>
        <source>打开导出的 CSV 或运行记录，显示在曲线上</source>
        <translation>Opens an exported CSV or a run log into the plot</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>把曲线显示的数据导出为 CSV</source>
        <translation>Exports what the plot shows as CSV</translation>
    </message>
    <message>
        <source>设为参考</source>
        <translation>As reference</translation>
    </message>
    <message>
        <source>把显示的捕获或文件作为参考曲线，对齐触发点</source>
        <translation>Makes the capture or file shown the reference, aligned at its trigger</translation>
    </message>
    <message>
        <source>参考…</source>
        <translation>Reference…</translation>
    </message>
    <message>
        <source>打开一个 CSV 作为参考曲线</source>
        <translation>Opens a CSV as the reference</translation>
    </message>
    <message>
        <source>清除参考</source>
        <translation>Clear reference</translation>
    </message>
    <message>
        <source>不再显示参考曲线</source>
        <translation>The reference is no longer drawn</translation>
    </message>
    <message>
        <source>清除标记</source>
        <translation>Clear markers</translation>
    </message>
    <message>
        <source>去掉标记 A 和 B</source>
        <translation>Removes markers A and B</translation>
    </message>
    <message>
        <source>输入1 40043</source>
        <translation>Input 1 40043</translation>
    </message>
    <message>
        <source>输入2 40044</source>
        <translation>Input 2 40044</translation>
    </message>
    <message>
        <source>输入3 40045</source>
        <translation>Input 3 40045</translation>
    </message>
    <message>
        <source>输入4 40046</source>
        <translation>Input 4 40046</translation>
    </message>
    <message>
        <source>输入5 40047</source>
        <translation>Input 5 40047</translation>
    </message>
    <message>
        <source>输出1 40048</source>
        <translation>Output 1 40048</translation>
    </message>
    <message>
        <source>输出2 40056</source>
        <translation>Output 2 40056</translation>
    </message>
    <message>
        <source>输出3 40057</source>
        <translation>Output 3 40057</translation>
    </message>
    <message>
        <source>任一电机</source>
        <translation>Either motor</translation>
    </message>
    <message>
        <source>电机1 40049</source>
        <translation>Motor 1 40049</translation>
    </message>
    <message>
        <source>电机2 40105</source>
        <translation>Motor 2 40105</translation>
    </message>
    <message>
        <source>A %1 秒，B %2 秒，Δt %3 秒</source>
        <translation>A %1 s, B %2 s, Δt %3 s</translation>
    </message>
    <message>
        <source>坐标%1：A %2，B %3</source>
        <translation>Coordinate %1: A %2, B %3</translation>
    </message>
    <message>
        <source>  A 与 B 之间没有样本</source>
        <translation>  no sample between A and B</translation>
    </message>
    <message>
        <source>单击曲线放置标记 A，再单击放置标记 B</source>
        <translation>Click the plot for marker A, again for marker B</translation>
    </message>
    <message numerus="yes">
        <source>  最小 %1，最大 %2，平均 %3（%n 个样本）</source>
        <translation>
            <numerusform>  min %1, max %2, mean %3 (%n sample)</numerusform>
            <numerusform>  min %1, max %2, mean %3 (%n samples)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::CaptureRecorder</name>
    <message>
        <source>当前步 %1 → %2</source>
        <translation>Step %1 → %2</translation>
    </message>
    <message>
        <source>输入%1 %2 → %3</source>
        <translation>Input %1 %2 → %3</translation>
    </message>
    <message>
        <source>输出%1 %2 → %3</source>
        <translation>Output %1 %2 → %3</translation>
    </message>
    <message>
        <source>电机%1状态 %2 → %3</source>
        <translation>Motor %1 state %2 → %3</translation>
    </message>
    <message>
        <source>运行次数 %1 → %2</source>
        <translation>Run count %1 → %2</translation>
    </message>
    <message>
        <source>手动触发</source>
        <translation>Triggered by hand</translation>
    </message>
    <message>
        <source>当前步变化</source>
        <translation>Step changes</translation>
    </message>
    <message>
        <source>当前步变为 %1</source>
        <translation>Step becomes %1</translation>
    </message>
    <message>
        <source>OFF → ON</source>
        <translation>OFF → ON</translation>
    </message>
    <message>
        <source>ON → OFF</source>
        <translation>ON → OFF</translation>
    </message>
    <message>
        <source>变化</source>
        <translation>changes</translation>
    </message>
    <message>
        <source>输入%1 %2</source>
        <translation>Input %1 %2</translation>
    </message>
    <message>
        <source>输出%1 %2</source>
        <translation>Output %1 %2</translation>
    </message>
    <message>
        <source>任一电机状态变化</source>
        <translation>Either motor&apos;s state changes</translation>
    </message>
    <message>
        <source>电机%1状态变化</source>
        <translation>Motor %1 state changes</translation>
    </message>
    <message>
        <source>运行次数变化</source>
        <translation>Run count changes</translation>
    </message>
    <message>
        <source>命令有结果</source>
        <translation>A command&apos;s outcome</translation>
    </message>
    <message>
        <source>线路中断或应答丢失</source>
        <translation>Line or reply lost</translation>
    </message>
    <message>
        <source>手动</source>
        <translation>By hand</translation>
    </message>
</context>
<context>
    <name>k9t::CommControl</name>
    <message>
        <source>串口号 %1 无效：没有对应的串口设备</source>
        <translation>Port number %1 is not valid: no serial device belongs to it</translation>
    </message>
    <message>
        <source>尚未设定通信参数：请先在主界面输入串口号、设备ID号和波特率，再点击“设定”</source>
        <translation>No line settings yet: enter the port, the device ID and the baud rate on the main screen, then press “Set”</translation>
    </message>
    <message>
        <source>通信波特率“%1”无效：%2</source>
        <translation>Baud rate “%1” is not valid: %2</translation>
    </message>
    <message>
        <source>通信参数“%1”无效：应为“波特率,N,8,1”</source>
        <translation>Line settings “%1” are not valid: they must read “baud,N,8,1”</translation>
    </message>
    <message>
        <source>通信波特率必须是以下之一：%1</source>
        <translation>The baud rate must be one of: %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>k9t::CommandLine</name>
    <message>
        <source>显示本帮助，然后退出。</source>
        <translation>Shows this help and exits.</translation>
    </message>
    <message>
        <source>显示版本、Qt 版本和许可证，然后退出。</source>
        <translation>Shows the version, the Qt version and the licence, and exits.</translation>
    </message>
    <message>
        <source>请运行“%1 --help”查看用法。</source>
        <translation>Try “%1 --help”.</translation>
    </message>
    <message>
        <source>--lang 取 zh 或 en</source>
        <translation>--lang takes zh or en</translation>
    </message>
    <message>
        <source>未知命令“%1”</source>
        <translation>unknown command “%1”</translation>
    </message>
    <message>
        <source>k9t-tool: 无法打开窗口：没有可用的图形显示（DISPLAY 未设置或无法连接）。不需要窗口的命令见 k9t-tool --help。</source>
        <translation>k9t-tool: cannot open the window: no graphical display is available (DISPLAY is not set or cannot be reached). For the commands that need no window, see k9t-tool --help.</translation>
    </message>
    <message>
        <source>K9T 自动换样系统调试工具：一条串口线上两轴步进电机控制器的 Modbus RTU 主站。
不带选项时打开窗口。</source>
        <translation>K9T sample changer commissioning tool: a Modbus RTU master for the two-axis
stepper-motor controller on one serial line. Without options it opens its window.</translation>
    </message>
    <message>
        <source>在一个串口上查找控制器</source>
        <translation>find controllers on a port</translation>
    </message>
    <message>
        <source>把一台控制器的参数存入文件</source>
        <translation>save a controller&apos;s parameters to a file</translation>
    </message>
    <message>
        <source>把一台控制器与文件比较，或比较两个文件</source>
        <translation>compare a controller with a file, or two files</translation>
    </message>
    <message>
        <source>把文件中的参数写回一台控制器</source>
        <translation>write a file&apos;s parameters back to a controller</translation>
    </message>
    <message>
        <source>用法：%1 [选项]
      %1 &lt;命令&gt; [命令的选项]</source>
        <translation>Usage: %1 [options]
       %1 &lt;command&gt; [its options]</translation>
    </message>
    <message>
        <source>命令（控制器维护工具，不开窗口）：</source>
        <translation>Commands (the controller care tools, without a window):</translation>
    </message>
    <message>
        <source>“%1 help &lt;命令&gt;”与“%1 &lt;命令&gt; --help”显示命令的用法。</source>
        <translation>“%1 help &lt;command&gt;” or “%1 &lt;command&gt; --help” shows a command&apos;s usage.</translation>
    </message>
    <message>
        <source>程序所用的语言：zh 中文，en 英文。不给出时，命令行按 Windows 的显示语言决定，窗口用上次选定的语言。</source>
        <translation>The language of the tool: zh Chinese, en English. Without it the command line follows the display language of Windows and the window the language last chosen.</translation>
    </message>
    <message>
        <source>无法启动窗口程序“%1”</source>
        <translation>cannot start the window program “%1”</translation>
    </message>
    <message>
        <source>测试线路：定时读取，统计丢失、错误和往返时间</source>
        <translation>test the line: timed reads, losses, errors and round trips</translation>
    </message>
    <message>
        <source>只监听线路上另一台主站的通信，不发送</source>
        <translation>listen to another master&apos;s traffic on the line, sending nothing</translation>
    </message>
    <message>
        <source>调试验收：检查并运行机器，写出报告</source>
        <translation>commissioning: checks and runs the machine, writes the report</translation>
    </message>
    <message>
        <source>程序所用的语言：zh 中文，en 英文。不给出时，命令行按 LANGUAGE、LC_ALL、LC_MESSAGES、LANG 中最先设置的一个决定（zh 开头为中文，其余为英文），窗口用上次选定的语言。</source>
        <translation>The language the tool speaks: zh Chinese, en English. Without it the command line follows the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set (Chinese for zh..., English for any other), the window the language chosen last.</translation>
    </message>
    <message>
        <source>在工程文件与控制器之间读取、写入或比较工程</source>
        <translation>read, write or compare a project between a project file and a controller</translation>
    </message>
    <message>
        <source>--%1 属于某个命令：%2 scan|backup|compare|restore|program --%1 ...</source>
        <translation>--%1 belongs to a command: %2 scan|backup|compare|restore|program --%1 ...</translation>
    </message>
</context>
<context>
    <name>k9t::CommandWords</name>
    <message>
        <source>控制器拒绝“%1”：%2</source>
        <translation>The controller refused “%1”: %2</translation>
    </message>
    <message>
        <source>控制器忙，“%1”没有执行。请稍后再按。</source>
        <translation>The controller is busy: “%1” was not carried out. Please press again later.</translation>
    </message>
    <message>
        <source>“%1”未确认：控制器没有及时应答，命令可能已经执行。请先查看机器状态，再决定是否重按。</source>
        <translation>“%1” not confirmed: the controller did not reply in time and the command may have run. Check the machine before you press again.</translation>
    </message>
    <message>
        <source>“%1”尚未确认，仍在发送</source>
        <translation>“%1” not confirmed yet, still sending</translation>
    </message>
    <message>
        <source>串口已断开，“%1”没有发送。请等通信恢复后再按。</source>
        <translation>The serial port is lost: “%1” was not sent. Press again once the link is back.</translation>
    </message>
    <message>
        <source>串口未打开，“%1”没有发送。请先点击“设定”连接控制器。</source>
        <translation>The serial port is not open: “%1” was not sent. Click “Set” first to connect to the controller.</translation>
    </message>
    <message>
        <source>通信线路一直忙，“%1”没有发送。请稍后再按。</source>
        <translation>The line stayed busy: “%1” was not sent. Please press again later.</translation>
    </message>
    <message>
        <source>“%1”已确认（应答迟到 %2 秒）</source>
        <translation>“%1” confirmed (reply %2 s late)</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>Saved</translation>
    </message>
    <message numerus="yes">
        <source>已下载 %n 组参数</source>
        <translation>
            <numerusform>Downloaded %n block of parameters</numerusform>
            <numerusform>Downloaded %n blocks of parameters</numerusform>
        </translation>
    </message>
    <message>
        <source>“%1”在发出之前被后来的操作取代，没有发送。需要时请再按一次。</source>
        <translation>“%1” was not sent: a later action took its place before it went out. Press it again if it is still wanted.</translation>
    </message>
    <message>
        <source>离开本界面时“%1”还没有发出，没有发送。需要时请在主界面按“急停”。</source>
        <translation>“%1” had not gone out when you left this screen and was not sent. Press “Emergency stop” on the main screen if it is still wanted.</translation>
    </message>
    <message>
        <source>设备ID号在“%1”发出之前已改变，没有发送。需要时请再按一次。</source>
        <translation>The device ID changed before “%1” went out: it was not sent. Press it again if needed.</translation>
    </message>
    <message>
        <source>离开本界面时“%1”已经发出，但还没有收到控制器的确认。请在主界面查看机器状态，需要时按“急停”。</source>
        <translation>“%1” had gone out, but the controller had not confirmed it when you left this screen. Check the machine on the main screen and press “Emergency stop” if needed.</translation>
    </message>
    <message>
        <source>还没有连接控制器，“%1”没有发送。请先输入串口号、设备ID号和波特率，再点击“设定”。</source>
        <translation>Nothing is connected yet: “%1” was not sent. Enter the port, the device ID and the baud rate first, then click “Set”.</translation>
    </message>
    <message>
        <source>串口写入失败，“%1”没有发送。请检查串口和线路后再按。</source>
        <translation>The serial port refused the write: “%1” was not sent. Check the port and the line, then press it again.</translation>
    </message>
    <message>
        <source>设备ID号 %1 不是一台控制器的地址（0 是广播地址，248 到 255 保留），命令没有发送。请输入控制器的设备ID号（1 到 247）后点击“设定”。</source>
        <translation>Device ID %1 is not the address of a controller (0 is the broadcast address, 248 to 255 are reserved); the command was not sent. Enter the controller&apos;s device ID (1 to 247) and click “Set”.</translation>
    </message>
    <message>
        <source>离开本界面时“%1”还没有发出，没有发送。</source>
        <translation>“%1” had not gone out when you left this screen and was not sent.</translation>
    </message>
    <message>
        <source>串口已断开：线路恢复后立即发送“%1”。</source>
        <translation>The serial port is disconnected: “%1” will be sent as soon as the line is back.</translation>
    </message>
    <message>
        <source>“%1”尚未确认，“%2”没有发送</source>
        <translation>“%1” is not confirmed yet: “%2” was not sent</translation>
    </message>
    <message>
        <source>“%1”在完成之前被后来的操作中断，后面的步骤没有发送。已发出的部分可能已经执行，请查看机器状态。</source>
        <translation>“%1” was interrupted by a later action before it finished; its remaining steps were not sent. What was sent may have been carried out: check the machine.</translation>
    </message>
    <message>
        <source>“%1”在完成之前被“%2”中断，后面的步骤没有发送。已发出的部分可能已经执行，请查看机器状态。</source>
        <translation>“%1” was interrupted by “%2” before it finished; its remaining steps were not sent. What was sent may have been carried out: check the machine.</translation>
    </message>
    <message>
        <source>“%1”没有完成，后面的步骤没有发送：%2</source>
        <translation>“%1” did not finish and its remaining steps were not sent: %2</translation>
    </message>
    <message>
        <source>只监听：不发送。“%1”没有发送；要操作控制器，请先关闭“只监听”窗口。</source>
        <translation>Listen only: nothing is sent. “%1” was not sent; to work the controller, close the “Listen only” window first.</translation>
    </message>
</context>
<context>
    <name>k9t::CoordinatePlot</name>
    <message>
        <source>坐标曲线</source>
        <translation>Coordinate plot</translation>
    </message>
    <message>
        <source>时间（秒）</source>
        <translation>Time (s)</translation>
    </message>
    <message>
        <source>坐标</source>
        <translation>Coordinate</translation>
    </message>
    <message>
        <source>当前坐标1</source>
        <translation>Coordinate 1</translation>
    </message>
    <message>
        <source>当前坐标2</source>
        <translation>Coordinate 2</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>导出图片…</source>
        <translation>Export picture…</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>坐标曲线-%1.csv</source>
        <translation>coordinates-%1.csv</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>坐标曲线-%1.png</source>
        <translation>coordinates-%1.png</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png);;所有文件 (*)</source>
        <translation>PNG pictures (*.png);;All files (*)</translation>
    </message>
    <message>
        <source>参考 当前坐标1</source>
        <translation>Reference coordinate 1</translation>
    </message>
    <message>
        <source>参考 当前坐标2</source>
        <translation>Reference coordinate 2</translation>
    </message>
    <message>
        <source>中断</source>
        <translation>Dropout</translation>
    </message>
    <message>
        <source>滚轮缩放时间轴，拖动平移，单击放置标记，右键导出</source>
        <translation>Wheel zooms the time axis, drag pans, a click places a marker, right-click exports</translation>
    </message>
    <message>
        <source>回到完整的视图（实时：跟随最新数据）</source>
        <translation>Back to the whole view (live: following the newest data)</translation>
    </message>
    <message>
        <source>相对触发的时间（秒）</source>
        <translation>Time from the trigger (s)</translation>
    </message>
    <message>
        <source>清除标记</source>
        <translation>Clear markers</translation>
    </message>
    <message>
        <source>捕获%1-%2.csv</source>
        <translation>capture%1-%2.csv</translation>
    </message>
</context>
<context>
    <name>k9t::Dialogs</name>
    <message numerus="yes">
        <source>%1

（同样的情况已出现 %n 次）</source>
        <translation>
            <numerusform>%1

(the same has happened once)</numerusform>
            <numerusform>%1

(the same has happened %n times)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::EchoDisplay</name>
    <message>
        <source>接收数据</source>
        <translation>Received data</translation>
    </message>
    <message>
        <source>接收数据-%1.txt</source>
        <translation>received-data-%1.txt</translation>
    </message>
    <message>
        <source>复制全部</source>
        <translation>Copy all</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>另存为…</source>
        <translation>Save as…</translation>
    </message>
</context>
<context>
    <name>k9t::FileLog</name>
    <message>
        <source>记录文件“%1”已达到上限 %2，记录已停止；文件保留已写入的内容。</source>
        <translation>The log file “%1” reached its limit of %2; logging stopped. The file keeps what was written.</translation>
    </message>
    <message>
        <source>%1。记录已停止；文件保留此前写入的内容。</source>
        <translation>%1. Logging stopped; the file keeps what was written before.</translation>
    </message>
</context>
<context>
    <name>k9t::Files</name>
    <message>
        <source>这是一个文件夹，不是普通文件</source>
        <translation>this is a folder, not a regular file</translation>
    </message>
    <message>
        <source>这是一个设备，不是普通文件</source>
        <translation>this is a device, not a regular file</translation>
    </message>
    <message>
        <source>这是一个 FIFO（命名管道），不是普通文件</source>
        <translation>this is a FIFO (named pipe), not a regular file</translation>
    </message>
    <message>
        <source>这是一个套接字，不是普通文件</source>
        <translation>this is a socket, not a regular file</translation>
    </message>
    <message>
        <source>这不是普通文件</source>
        <translation>this is not a regular file</translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>磁盘或文件夹是只读的</source>
        <translation>the disk or folder is read-only</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>the file or folder does not exist</translation>
    </message>
    <message>
        <source>磁盘读写出错</source>
        <translation>the disk reported an input/output error</translation>
    </message>
    <message>
        <source>无法写入文件%1：%2</source>
        <translation>Cannot write the file %1: %2</translation>
    </message>
    <message>
        <source>文件夹%1不存在</source>
        <translation>the folder %1 does not exist</translation>
    </message>
    <message>
        <source>无法读取文件%1：%2</source>
        <translation>Cannot read the file %1: %2</translation>
    </message>
    <message>
        <source>无法写入文件%1：%2。原有文件保持不变</source>
        <translation>Cannot write the file %1: %2. The existing file is unchanged</translation>
    </message>
    <message>
        <source>%1，未写入任何内容</source>
        <translation>%1; nothing was written</translation>
    </message>
    <message>
        <source>文件太大：超过 %1 MB</source>
        <translation>the file is too large: more than %1 MB</translation>
    </message>
    <message numerus="yes">
        <source>文件太大：超过 %1 字节</source>
        <translation>
            <numerusform>the file is too large: more than %1 byte</numerusform>
            <numerusform>the file is too large: more than %1 bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>记录已在进行</source>
        <translation>a log is already being written</translation>
    </message>
    <message numerus="yes">
        <source>文件已有 %1 字节，达到上限</source>
        <translation>
            <numerusform>the file already holds %1 byte, its limit</numerusform>
            <numerusform>the file already holds %1 bytes, its limit</numerusform>
        </translation>
    </message>
    <message>
        <source>文件未打开</source>
        <translation>the file is not open</translation>
    </message>
    <message>
        <source>无法建立临时文件</source>
        <translation>a temporary file cannot be made</translation>
    </message>
    <message>
        <source>无法建立文件夹</source>
        <translation>the folder cannot be made</translation>
    </message>
</context>
<context>
    <name>k9t::Form1</name>
    <message>
        <source>                    确定要参数清零吗 ?</source>
        <translation>                    Clear the parameters?</translation>
    </message>
    <message>
        <source>                    确定要参数初始化吗 ?</source>
        <translation>                    Initialise the parameters?</translation>
    </message>
    <message>
        <source>设备ID号必须在 0 到 255 之间</source>
        <translation>The device ID must be from 0 to 255</translation>
    </message>
    <message>
        <source>设备ID号必须在 1 到 247 之间</source>
        <translation>The device ID must be from 1 to 247</translation>
    </message>
    <message>
        <source>连接成功！</source>
        <translation>Connected!</translation>
    </message>
    <message>
        <source>设置电机1角度</source>
        <translation>Set motor 1 angle</translation>
    </message>
    <message>
        <source>设置电机2角度</source>
        <translation>Set motor 2 angle</translation>
    </message>
    <message>
        <source>K9T 自动换样系统</source>
        <translation>K9T sample changer</translation>
    </message>
    <message>
        <source>技术支持与售后服务：请联系您的设备供应商</source>
        <translation>Technical support and service: please contact your equipment supplier</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>设备ID号40017</source>
        <translation>Device ID 40017</translation>
    </message>
    <message>
        <source>通信波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>设定</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>设定新ID</source>
        <translation>Set new ID</translation>
    </message>
    <message>
        <source>注意：点击“设定新ID”之后</source>
        <translation>Note: after “Set new ID”</translation>
    </message>
    <message>
        <source>控制器需要断电重启才会生效</source>
        <translation>power-cycle controller to apply</translation>
    </message>
    <message>
        <source>软件操作步骤:</source>
        <translation>How to connect:</translation>
    </message>
    <message>
        <source>1、输入串口号，设备ID号，波特率   2、然后点击“设定”按钮即可。</source>
        <translation>1. Enter the port, device ID and baud rate.   2. Then click “Set”.</translation>
    </message>
    <message>
        <source>若串口号下方提示：连接成功，则表示通信正常。 无提示表示通信不正常。</source>
        <translation>“Connected!” under the port means the link works. No message means it does not.</translation>
    </message>
    <message>
        <source>电机1</source>
        <translation>Motor 1</translation>
    </message>
    <message>
        <source>电机2</source>
        <translation>Motor 2</translation>
    </message>
    <message>
        <source>设置电机1角度：</source>
        <translation>Motor 1 angle:</translation>
    </message>
    <message>
        <source>设置电机2角度：</source>
        <translation>Motor 2 angle:</translation>
    </message>
    <message>
        <source>首次上电，请先点击“回零”→</source>
        <translation>After power-on, first click “Home” →</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>启动</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>急停</source>
        <translation>Emergency stop</translation>
    </message>
    <message>
        <source>参数清零00003</source>
        <translation>Clear parameters 00003</translation>
    </message>
    <message>
        <source>参数初始化00037</source>
        <translation>Reset parameters 00037</translation>
    </message>
    <message>
        <source>电机1基本参数界面</source>
        <translation>Motor 1 parameters</translation>
    </message>
    <message>
        <source>电机1手动调试界面</source>
        <translation>Motor 1 manual jog</translation>
    </message>
    <message>
        <source>电机2基本参数界面</source>
        <translation>Motor 2 parameters</translation>
    </message>
    <message>
        <source>电机2手动调试界面</source>
        <translation>Motor 2 manual jog</translation>
    </message>
    <message>
        <source>工程参数界面</source>
        <translation>Project settings</translation>
    </message>
    <message>
        <source>自动运行界面</source>
        <translation>Auto run</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>工具</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>查找控制器…</source>
        <translation>Find controller…</translation>
    </message>
    <message>
        <source>备份参数…</source>
        <translation>Back up parameters…</translation>
    </message>
    <message>
        <source>恢复参数…</source>
        <translation>Restore parameters…</translation>
    </message>
    <message>
        <source>比较参数…</source>
        <translation>Compare parameters…</translation>
    </message>
    <message>
        <source>请先点击“回零”，回零完成后才能启动。</source>
        <translation>Press “Home” first: “Start” works once homing is done.</translation>
    </message>
    <message>
        <source>要恢复默认设置吗？
记住的串口号、设备ID号、波特率，维护工具的文件夹和文件，通信监视的显示和行数都将清除，连接框恢复为 %1、%2、%3。界面语言保持不变。</source>
        <translation>Restore the default settings?
The remembered port, device ID and baud rate, the care tools&apos; folder and file, and the traffic monitor&apos;s filter and line limit are cleared, and the connection boxes go back to %1, %2, %3. The language stays as it is.</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Restore default settings</translation>
    </message>
</context>
<context>
    <name>k9t::Form4</name>
    <message>
        <source>总步数不能小于当前步,请重新设置</source>
        <translation>The total steps cannot be less than the current step. Please set again.</translation>
    </message>
    <message>
        <source>总步数不能为0,请重新设置</source>
        <translation>The total steps cannot be 0. Please set again.</translation>
    </message>
    <message>
        <source>当前步不能大于总步数，请重新设置</source>
        <translation>The current step cannot be more than the total steps. Please set again.</translation>
    </message>
    <message>
        <source>当前步不能小于1，请重新设置</source>
        <translation>The current step cannot be less than 1. Please set again.</translation>
    </message>
    <message>
        <source>工程参数界面</source>
        <translation>Project settings</translation>
    </message>
    <message>
        <source>注意：工程号必须为1，总步数最大24</source>
        <translation>Note: the project number must be 1, the total steps at most 24</translation>
    </message>
    <message>
        <source>工程号若显示为0，参数保存会不成功</source>
        <translation>Project no. 0: saving will fail</translation>
    </message>
    <message>
        <source>工程设置步骤：1、工程号默认为1， 然后设定工程总步数，</source>
        <translation>Set-up: 1. Project no. is 1; then set the total steps,</translation>
    </message>
    <message>
        <source>2、再分别设定第1步，第2步，第N步的参数。</source>
        <translation>2. then set the parameters of step 1, step 2, … step N.</translation>
    </message>
    <message>
        <source>设置完工程参数后，请点击参数保存</source>
        <translation>When done, click Save</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>上一步00018</source>
        <translation>Prev. 00018</translation>
    </message>
    <message>
        <source>下一步00019</source>
        <translation>Next 00019</translation>
    </message>
    <message>
        <source>参数保存00001</source>
        <translation>Save parameters 00001</translation>
    </message>
    <message>
        <source>工程读取00002</source>
        <translation>Read 00002</translation>
    </message>
    <message>
        <source>工程清零00003</source>
        <translation>Clear project 00003</translation>
    </message>
    <message>
        <source>(0正向，1反向)</source>
        <translation>(0 Fwd, 1 Rev)</translation>
    </message>
    <message>
        <source>设定工程号40025</source>
        <translation>Project no. 40025</translation>
    </message>
    <message>
        <source>设定工程总步数40026</source>
        <translation>Total steps 40026</translation>
    </message>
    <message>
        <source>设定第40040</source>
        <translation>Step 40040</translation>
    </message>
    <message>
        <source>步的参数</source>
        <translation>parameters</translation>
    </message>
    <message>
        <source>若输入40051</source>
        <translation>If input 40051</translation>
    </message>
    <message>
        <source>有效则停止本步，进入下一步</source>
        <translation>is on, end step, go to next</translation>
    </message>
    <message>
        <source>若输入40027</source>
        <translation>If input 40027</translation>
    </message>
    <message>
        <source>有效则启动本步</source>
        <translation>is on, start step</translation>
    </message>
    <message>
        <source>速度40031</source>
        <translation>Speed 40031</translation>
    </message>
    <message>
        <source>RPM</source>
        <translation>RPM</translation>
    </message>
    <message>
        <source>启动频率40028</source>
        <translation>Start freq. 40028</translation>
    </message>
    <message>
        <source>HZ</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>距离40032 40033</source>
        <translation>Distance 40032 40033</translation>
    </message>
    <message>
        <source>加减频率40029</source>
        <translation>Accel. freq. 40029</translation>
    </message>
    <message>
        <source>输出开/关40034</source>
        <translation>Output on/off 40034</translation>
    </message>
    <message>
        <source>0表示无设置 1表示OC1开  2表示OC1关  依次类推，最大值8</source>
        <translation>0 none  1 OC1 on  2 OC1 off  and so on, at most 8</translation>
    </message>
    <message>
        <source>运行方向40030</source>
        <translation>Direction 40030</translation>
    </message>
    <message>
        <source>本步运行完延时40035 40036</source>
        <translation>Delay after step 40035 40036</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>从第40037</source>
        <translation>From step 40037</translation>
    </message>
    <message>
        <source>步到第40038</source>
        <translation>to step 40038</translation>
    </message>
    <message>
        <source>步循环40039</source>
        <translation>Repeat 40039</translation>
    </message>
    <message>
        <source>次</source>
        <translation>times</translation>
    </message>
    <message>
        <source>工程循环40050</source>
        <translation>Project loops 40050</translation>
    </message>
    <message>
        <source>若工程循环次数为0，则工程无限循环</source>
        <translation>0 loops: the project runs endlessly</translation>
    </message>
    <message>
        <source>启动频率2 40099</source>
        <translation>Start freq. 2 40099</translation>
    </message>
    <message>
        <source>速度2 40102</source>
        <translation>Speed 2 40102</translation>
    </message>
    <message>
        <source>加减频率2 40100</source>
        <translation>Accel. freq. 2 40100</translation>
    </message>
    <message>
        <source>距离2 40103 40104</source>
        <translation>Distance 2 40103 40104</translation>
    </message>
    <message>
        <source>运行方向2 40101</source>
        <translation>Direction 2 40101</translation>
    </message>
    <message>
        <source>控制器保持 %1</source>
        <translation>The controller holds %1</translation>
    </message>
    <message>
        <source>“%1”：%2</source>
        <translation>“%1”: %2</translation>
    </message>
</context>
<context>
    <name>k9t::Form5</name>
    <message>
        <source>工程启动00009</source>
        <translation>Start project 00009</translation>
    </message>
    <message>
        <source>工程停止00004</source>
        <translation>Stop project 00004</translation>
    </message>
    <message>
        <source>回数据零1 00007</source>
        <translation>To data zero 1 00007</translation>
    </message>
    <message>
        <source>坐标清零1 00011</source>
        <translation>Clear coord. 1 00011</translation>
    </message>
    <message>
        <source>回数据零2 00025</source>
        <translation>To data zero 2 00025</translation>
    </message>
    <message>
        <source>坐标清零2 00026</source>
        <translation>Clear coord. 2 00026</translation>
    </message>
    <message>
        <source>运行次数必须在 0 到 2147483647 之间；这个值不会写入控制器。</source>
        <translation>The run count must be from 0 to 2147483647; this value is not written to the controller.</translation>
    </message>
    <message>
        <source>正在写入运行次数，显示暂停。点击任一按钮或再次点击运行次数框结束。</source>
        <translation>Writing the run count, display paused. Click any button or the run count box again to finish.</translation>
    </message>
    <message>
        <source>运行次数</source>
        <translation>Run count</translation>
    </message>
    <message>
        <source>自动运行界面</source>
        <translation>Auto run</translation>
    </message>
    <message>
        <source>当前坐标1 40023 40024</source>
        <translation>Coordinate 1 40023 40024</translation>
    </message>
    <message>
        <source>当前坐标2 40097 40098</source>
        <translation>Coordinate 2 40097 40098</translation>
    </message>
    <message>
        <source>当前工程运行次数40021</source>
        <translation>Run count 40021</translation>
    </message>
    <message>
        <source>当前工程第40042</source>
        <translation>Current step 40042</translation>
    </message>
    <message>
        <source>电机状态40049/40105</source>
        <translation>Motor state 40049/40105</translation>
    </message>
    <message>
        <source>输出状态40048 40056 40057</source>
        <translation>Outputs 40048 40056 40057</translation>
    </message>
    <message>
        <source>1-5路输入状态40043--40047</source>
        <translation>Inputs 1-5 40043--40047</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>时间,运行次数,当前步,当前坐标1,当前坐标2,输入1,输入2,输入3,输入4,输入5,输出1,输出2,输出3,电机1状态,电机2状态</source>
        <translation>Time,Run count,Step,Coordinate 1,Coordinate 2,Input 1,Input 2,Input 3,Input 4,Input 5,Output 1,Output 2,Output 3,Motor 1 state,Motor 2 state</translation>
    </message>
    <message>
        <source>自动运行记录-%1.csv</source>
        <translation>auto-run-%1.csv</translation>
    </message>
    <message>
        <source>运行次数没有填写数值，不会写入控制器。</source>
        <translation>The run count box is empty: nothing is written to the controller.</translation>
    </message>
    <message>
        <source>运行次数的“%1”不是一个数，不会写入控制器。</source>
        <translation>“%1” in the run count box is not a number: it is not written to the controller.</translation>
    </message>
    <message>
        <source>线路中断</source>
        <translation>Line lost</translation>
    </message>
    <message>
        <source>应答丢失，读取重发</source>
        <translation>Reply lost, read sent again</translation>
    </message>
    <message>
        <source>“%1”已确认</source>
        <translation>“%1” confirmed</translation>
    </message>
    <message>
        <source>“%1”不是步号（0 到 65535，空着表示任何变化），没有开始捕获</source>
        <translation>“%1” is not a step number (0 to 65535, empty for any change); the capture did not start</translation>
    </message>
    <message>
        <source>捕获 %1 提前结束：%2</source>
        <translation>Capture %1 ended early: %2</translation>
    </message>
    <message>
        <source>已冻结：捕获 %1，%2</source>
        <translation>Frozen: capture %1, %2</translation>
    </message>
    <message>
        <source>未在捕获</source>
        <translation>Not capturing</translation>
    </message>
    <message>
        <source>等待触发：%1</source>
        <translation>Waiting for the trigger: %1</translation>
    </message>
    <message>
        <source>已触发：%1
记录触发后 %2 / %3 秒</source>
        <translation>Triggered: %1
recording after it %2 / %3 s</translation>
    </message>
    <message>
        <source>实时</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>文件 %1</source>
        <translation>File %1</translation>
    </message>
    <message>
        <source>捕获 %1  %2  %3</source>
        <translation>Capture %1  %2  %3</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>正在捕获：坐标随每次应答更新，运行次数、当前步和各状态每秒更新一次。</source>
        <translation>Capturing: the coordinates follow every reply; the run count, the step and the states are read once a second.</translation>
    </message>
    <message numerus="yes">
        <source>捕获 %1 已满（%n 行）：%2</source>
        <translation>
            <numerusform>Capture %1 full (%n row): %2</numerusform>
            <numerusform>Capture %1 full (%n rows): %2</numerusform>
        </translation>
    </message>
    <message>
        <source>次</source>
        <comment>after the run count</comment>
        <translation> </translation>
    </message>
    <message>
        <source>步</source>
        <comment>after the current step</comment>
        <translation> </translation>
    </message>
</context>
<context>
    <name>k9t::FrameWords</name>
    <message>
        <source>读寄存器(03)</source>
        <translation>read registers (03)</translation>
    </message>
    <message>
        <source>写线圈(05)</source>
        <translation>write coil (05)</translation>
    </message>
    <message>
        <source>写寄存器(06)</source>
        <translation>write register (06)</translation>
    </message>
    <message>
        <source>写多个寄存器(16)</source>
        <translation>write registers (16)</translation>
    </message>
    <message>
        <source>功能码 %1</source>
        <translation>function %1</translation>
    </message>
    <message>
        <source>地址 %1</source>
        <translation>address %1</translation>
    </message>
    <message>
        <source>地址 %1 %2</source>
        <translation>address %1 %2</translation>
    </message>
    <message>
        <source>CRC 正确</source>
        <translation>CRC good</translation>
    </message>
    <message>
        <source>CRC 错误（收到 %1，应为 %2）</source>
        <translation>CRC bad (received %1, expected %2)</translation>
    </message>
    <message>
        <source>值 %1</source>
        <translation>values %1</translation>
    </message>
    <message>
        <source>异常应答，%1，异常码 %2 %3</source>
        <translation>exception reply, %1, code %2 %3</translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation>unknown exception</translation>
    </message>
    <message>
        <source>%1，%2，数量 %3</source>
        <translation>%1, %2, count %3</translation>
    </message>
    <message>
        <source>接通</source>
        <translation>on</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>off</translation>
    </message>
    <message>
        <source>无效值</source>
        <translation>invalid value</translation>
    </message>
    <message>
        <source>%1，%2，值 %3（%4）</source>
        <translation>%1, %2, value %3 (%4)</translation>
    </message>
    <message>
        <source>%1，%2，值 %3</source>
        <translation>%1, %2, value %3</translation>
    </message>
    <message>
        <source>%1，%2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>从站 %1，%2，%3</source>
        <translation>slave %1, %2, %3</translation>
    </message>
    <message>
        <source>MBAP 事务 %1 协议 %2 长度 %3 单元 %4</source>
        <translation>MBAP transaction %1 protocol %2 length %3 unit %4</translation>
    </message>
    <message>
        <source>（协议标识应为 0）</source>
        <translation> (the protocol identifier must be 0)</translation>
    </message>
    <message numerus="yes">
        <source>%1应答，%n 个寄存器，%2</source>
        <translation>
            <numerusform>%1 reply, %n register, %2</numerusform>
            <numerusform>%1 reply, %n registers, %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>不足一帧（%n 字节）</source>
        <translation>
            <numerusform>not a frame (%n byte)</numerusform>
            <numerusform>not a frame (%n bytes)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>从站 %1，%2，长度不足（应为 %n 字节，只有 %3 字节）</source>
        <translation>
            <numerusform>slave %1, %2, cut short (%n byte expected, only %3)</numerusform>
            <numerusform>slave %1, %2, cut short (%n bytes expected, only %3)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>从站 %1，%2，长度不符（应为 %n 字节，实为 %3 字节）</source>
        <translation>
            <numerusform>slave %1, %2, wrong length (%n byte expected, %3 received)</numerusform>
            <numerusform>slave %1, %2, wrong length (%n bytes expected, %3 received)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>MBAP 头不完整（%n 字节）</source>
        <translation>
            <numerusform>MBAP header cut short (%n byte)</numerusform>
            <numerusform>MBAP header cut short (%n bytes)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::LineAddress</name>
    <message>
        <source>mbtcp://主机:端口/单元标识符</source>
        <translation>mbtcp://HOST:PORT/UNIT</translation>
    </message>
    <message>
        <source>tcp://主机:端口</source>
        <translation>tcp://HOST:PORT</translation>
    </message>
    <message>
        <source>网络地址“%1”无效：%2（应为 %3，例如 %4）</source>
        <translation>Network address “%1” is not valid: %2 (it must read %3, for example %4)</translation>
    </message>
    <message>
        <source>地址后面不能再有路径</source>
        <translation>nothing may follow the port</translation>
    </message>
    <message>
        <source>IPv6 地址缺少“]”</source>
        <translation>the IPv6 address lacks its “]”</translation>
    </message>
    <message>
        <source>端口前应为“:”</source>
        <translation>a “:” must come before the port</translation>
    </message>
    <message>
        <source>缺少端口号</source>
        <translation>the port number is missing</translation>
    </message>
    <message>
        <source>缺少主机名或 IP 地址</source>
        <translation>the host name or IP address is missing</translation>
    </message>
    <message>
        <source>主机名中不能有空格</source>
        <translation>a host name has no blanks</translation>
    </message>
    <message>
        <source>端口号必须是 1 到 65535 之间的整数</source>
        <translation>the port number must be a whole number from 1 to 65535</translation>
    </message>
    <message>
        <source>虚拟控制器</source>
        <translation>virtual controller</translation>
    </message>
    <message>
        <source>单元标识符必须是 1 到 255 之间的整数（0 是广播地址）</source>
        <translation>the unit identifier must be a whole number from 1 to 255 (0 is the broadcast address)</translation>
    </message>
</context>
<context>
    <name>k9t::LogControls</name>
    <message>
        <source>记录到文件</source>
        <translation>Log to file</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>记录文件的大小上限：到达时记录停止，文件不会被覆盖</source>
        <translation>The log file&apos;s size limit: at it logging stops; the file is never overwritten</translation>
    </message>
    <message>
        <source>连续记录到所选的文件：只在文件末尾追加，不覆盖原有内容；每秒至少写入两次</source>
        <translation>Logs continuously to the chosen file: only appended to, never overwritten; written at least twice a second</translation>
    </message>
    <message>
        <source>上限</source>
        <translation>Limit</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop logging</translation>
    </message>
    <message>
        <source>记录到文件…</source>
        <translation>Log to file…</translation>
    </message>
    <message>
        <source>正在记录：%1（%2）</source>
        <translation>Logging: %1 (%2)</translation>
    </message>
    <message>
        <source>记录已停止</source>
        <translation>Logging stopped</translation>
    </message>
</context>
<context>
    <name>k9t::ManualDebug</name>
    <message>
        <source>正向</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>Reverse</translation>
    </message>
    <message>
        <source>工程启动信号40018</source>
        <translation>Project start signal 40018</translation>
    </message>
    <message>
        <source>工程停止   （急停）信号40019</source>
        <translation>Project stop (E-stop) signal 40019</translation>
    </message>
    <message>
        <source>RPM</source>
        <translation>RPM</translation>
    </message>
    <message>
        <source>参数下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>参数保存 00001</source>
        <translation>Save parameters 00001</translation>
    </message>
    <message>
        <source>修改参数后，请点击参数下载，再点击保存</source>
        <translation>After a change, click Download, then Save</translation>
    </message>
    <message>
        <source>接收数据显示</source>
        <translation>Received data</translation>
    </message>
    <message>
        <source>单次运行到位显示40013</source>
        <translation>Single run done 40013</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>电机1手动调试界面</source>
        <translation>Motor 1 manual jog</translation>
    </message>
    <message>
        <source>速度40009</source>
        <translation>Speed 40009</translation>
    </message>
    <message>
        <source>距离40010 40011</source>
        <translation>Distance 40010 40011</translation>
    </message>
    <message>
        <source>方向40012</source>
        <translation>Direction 40012</translation>
    </message>
    <message>
        <source>单次运行00008</source>
        <translation>Single run 00008</translation>
    </message>
    <message>
        <source>正转  00005</source>
        <translation>Forward  00005</translation>
    </message>
    <message>
        <source>反转  00006</source>
        <translation>Reverse  00006</translation>
    </message>
    <message>
        <source>停止  00027</source>
        <translation>Stop  00027</translation>
    </message>
    <message>
        <source>回机械零  00010</source>
        <translation>Home 00010</translation>
    </message>
    <message>
        <source>输出1开00012</source>
        <translation>Out 1 on 00012</translation>
    </message>
    <message>
        <source>输出1关00013</source>
        <translation>Out 1 off 00013</translation>
    </message>
    <message>
        <source>输出2开00014</source>
        <translation>Out 2 on 00014</translation>
    </message>
    <message>
        <source>输出2关00015</source>
        <translation>Out 2 off 00015</translation>
    </message>
    <message>
        <source>输出3开00016</source>
        <translation>Out 3 on 00016</translation>
    </message>
    <message>
        <source>输出3关00017</source>
        <translation>Out 3 off 00017</translation>
    </message>
    <message>
        <source>电机2手动调试界面</source>
        <translation>Motor 2 manual jog</translation>
    </message>
    <message>
        <source>速度40087</source>
        <translation>Speed 40087</translation>
    </message>
    <message>
        <source>距离40088 40089</source>
        <translation>Distance 40088 40089</translation>
    </message>
    <message>
        <source>方向40090</source>
        <translation>Direction 40090</translation>
    </message>
    <message>
        <source>单次运行00020</source>
        <translation>Single run 00020</translation>
    </message>
    <message>
        <source>正转  00021</source>
        <translation>Forward  00021</translation>
    </message>
    <message>
        <source>反转  00022</source>
        <translation>Reverse  00022</translation>
    </message>
    <message>
        <source>停止  00023</source>
        <translation>Stop  00023</translation>
    </message>
    <message>
        <source>回机械零  00024</source>
        <translation>Home 00024</translation>
    </message>
    <message>
        <source>“%1”的“%2”不是“%3”或“%4”，没有下载</source>
        <translation>“%2” in “%1” is neither “%3” nor “%4”: nothing was downloaded</translation>
    </message>
</context>
<context>
    <name>k9t::ManualWindow</name>
    <message>
        <source>使用手册</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>后退</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>目录</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>找不到使用手册。程序在以下文件夹中查找过：
%1

请重新安装本程序，或把手册所在的文件夹告诉环境变量 K9T_MANUAL。</source>
        <translation>The manual was not found. The tool looked in these folders:
%1

Install the tool again, or name the manual&apos;s folder in the environment variable K9T_MANUAL.</translation>
    </message>
</context>
<context>
    <name>k9t::ModbusTcpLine</name>
    <message>
        <source>Modbus TCP 网关 %1 报告：网关路径不可用（0A），请求没有送到控制器</source>
        <translation>Modbus TCP gateway %1 reports: gateway path unavailable (0A); the request did not reach the controller</translation>
    </message>
    <message>
        <source>Modbus TCP 网关 %1 报告：网关目标设备无响应（0B），控制器没有应答，请检查网关与控制器之间的接线、设备ID号和波特率</source>
        <translation>Modbus TCP gateway %1 reports: gateway target device failed to respond (0B); the controller did not reply. Check the wiring between the gateway and the controller, the device ID and the baud rate</translation>
    </message>
    <message>
        <source>Modbus TCP 网关 %1 的应答来自单元 %2，而请求发给单元 %3：不予采用</source>
        <translation>Modbus TCP gateway %1 replied from unit %2 a request to unit %3: not taken</translation>
    </message>
    <message>
        <source>%1 发来的报文头不是 Modbus TCP 的：协议标识 %2，长度 %3</source>
        <translation>%1 sent a header that is not Modbus TCP: protocol identifier %2, length %3</translation>
    </message>
    <message>
        <source>对方发来的不是 Modbus TCP 报文（地址是否指向串口服务器？串口服务器请用 tcp://）</source>
        <translation>the other end does not speak Modbus TCP (is the address a serial device server? Use tcp:// for one)</translation>
    </message>
</context>
<context>
    <name>k9t::MotorParams</name>
    <message>
        <source>HZ</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>修改参数后，请点击参数下载，再点击保存</source>
        <translation>After a change, click Download, then Save</translation>
    </message>
    <message>
        <source>接收数据显示</source>
        <translation>Received data</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>参数下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>参数保存00001</source>
        <translation>Save parameters 00001</translation>
    </message>
    <message>
        <source>电机1基本参数</source>
        <translation>Motor 1 parameters</translation>
    </message>
    <message>
        <source>步距角40001</source>
        <translation>Step angle 40001</translation>
    </message>
    <message>
        <source>驱动器细分40002</source>
        <translation>Microstep 40002</translation>
    </message>
    <message>
        <source>启动频率40003</source>
        <translation>Start freq. 40003</translation>
    </message>
    <message>
        <source>加减频率40004</source>
        <translation>Accel. freq. 40004</translation>
    </message>
    <message>
        <source>正限位信号40015</source>
        <translation>Fwd limit signal 40015</translation>
    </message>
    <message>
        <source>反限位信号40016</source>
        <translation>Rev limit signal 40016</translation>
    </message>
    <message>
        <source>螺距40005 40006</source>
        <translation>Lead 40005 40006</translation>
    </message>
    <message>
        <source>往返次数40058</source>
        <translation>Round trips 40058</translation>
    </message>
    <message>
        <source>波特率40074 40075</source>
        <translation>Baud rate 40074 40075</translation>
    </message>
    <message>
        <source>停止模式    (0缓慢停   1立即停）40008</source>
        <translation>Stop mode    (0 slow   1 at once) 40008</translation>
    </message>
    <message>
        <source>0相对/1绝对40076</source>
        <translation>0 rel./1 abs. 40076</translation>
    </message>
    <message>
        <source>机械零点信号40007</source>
        <translation>Home signal 40007</translation>
    </message>
    <message>
        <source>正转启动信号40078</source>
        <translation>Fwd start signal 40078</translation>
    </message>
    <message>
        <source>反转启动信号40079</source>
        <translation>Rev start signal 40079</translation>
    </message>
    <message>
        <source>运行方式选择40077</source>
        <translation>Run mode 40077</translation>
    </message>
    <message>
        <source>0，位置运行方式</source>
        <translation>0, position mode</translation>
    </message>
    <message>
        <source>1，速度-触发方式</source>
        <translation>1, speed - trigger mode</translation>
    </message>
    <message>
        <source>2，速度-点动方式</source>
        <translation>2, speed - jog mode</translation>
    </message>
    <message>
        <source>电机2基本参数</source>
        <translation>Motor 2 parameters</translation>
    </message>
    <message>
        <source>步距角40080</source>
        <translation>Step angle 40080</translation>
    </message>
    <message>
        <source>驱动器细分40081</source>
        <translation>Microstep 40081</translation>
    </message>
    <message>
        <source>启动频率40082</source>
        <translation>Start freq. 40082</translation>
    </message>
    <message>
        <source>加减频率40083</source>
        <translation>Accel. freq. 40083</translation>
    </message>
    <message>
        <source>正限位信号40091</source>
        <translation>Fwd limit signal 40091</translation>
    </message>
    <message>
        <source>反限位信号40092</source>
        <translation>Rev limit signal 40092</translation>
    </message>
    <message>
        <source>螺距40084 40085</source>
        <translation>Lead 40084 40085</translation>
    </message>
    <message>
        <source>停止模式    (0缓慢停   1立即停）40086</source>
        <translation>Stop mode    (0 slow   1 at once) 40086</translation>
    </message>
    <message>
        <source>0相对/1绝对40094</source>
        <translation>0 rel./1 abs. 40094</translation>
    </message>
    <message>
        <source>机械零点信号40093</source>
        <translation>Home signal 40093</translation>
    </message>
    <message>
        <source>正转启动信号40095</source>
        <translation>Fwd start signal 40095</translation>
    </message>
    <message>
        <source>反转启动信号40096</source>
        <translation>Rev start signal 40096</translation>
    </message>
    <message>
        <source>运行方式选择40107</source>
        <translation>Run mode 40107</translation>
    </message>
    <message>
        <source>0位置运行方式</source>
        <translation>0 position mode</translation>
    </message>
    <message>
        <source>1速度-触发方式</source>
        <translation>1 speed - trigger mode</translation>
    </message>
    <message>
        <source>2速度-点动方式</source>
        <translation>2 speed - jog mode</translation>
    </message>
</context>
<context>
    <name>k9t::PortChooser</name>
    <message>
        <source>串口号，或设备名（如 /dev/ttyUSB0），或网络地址（tcp://主机:端口 为串口服务器，mbtcp://主机:端口/单元标识符 为 Modbus TCP 网关），或 sim（内置虚拟控制器）。按 ↓ 键列出系统中的串口。</source>
        <translation>Port number, or device name (such as /dev/ttyUSB0), or network address (tcp://HOST:PORT for a serial device server, mbtcp://HOST:PORT/UNIT for a Modbus TCP gateway), or sim (the built-in virtual controller). Press ↓ to list the system&apos;s serial ports.</translation>
    </message>
    <message>
        <source>虚拟控制器 (sim)</source>
        <translation>Virtual controller (sim)</translation>
    </message>
    <message>
        <source>程序内置的虚拟控制器：不用机器也能学习和演示本程序</source>
        <translation>The virtual controller built into the tool: learn and show the tool without a machine</translation>
    </message>
</context>
<context>
    <name>k9t::RegisterBox</name>
    <message>
        <source>“%1”必须在 0 到 %2 之间</source>
        <translation>“%1” must be from 0 to %2</translation>
    </message>
    <message>
        <source>“%1”必须在 0 到 %2 之间，超出范围的值不会写入控制器</source>
        <translation>“%1” must be from 0 to %2; a value out of range is not written to the controller</translation>
    </message>
    <message>
        <source>“%1”没有填写数值，没有下载</source>
        <translation>“%1” is empty: nothing was downloaded</translation>
    </message>
    <message>
        <source>“%1”没有填写数值，不会写入控制器</source>
        <translation>“%1” is empty: nothing is written to the controller</translation>
    </message>
    <message>
        <source>“%1”的“%2”不是一个数，没有下载</source>
        <translation>“%2” in “%1” is not a number: nothing was downloaded</translation>
    </message>
    <message>
        <source>“%1”的“%2”不是一个数，不会写入控制器</source>
        <translation>“%2” in “%1” is not a number: it is not written to the controller</translation>
    </message>
</context>
<context>
    <name>k9t::SaveText</name>
    <message>
        <source>另存为</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>文本文件 (*.txt);;所有文件 (*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>k9t::Screen</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>通信错误</source>
        <translation>Communication error</translation>
    </message>
</context>
<context>
    <name>k9t::SerialLine</name>
    <message>
        <source>串口</source>
        <translation>serial port</translation>
    </message>
    <message>
        <source>无法打开串口 %1：不是串口设备</source>
        <translation>Cannot open the serial port %1: it is not a serial device</translation>
    </message>
    <message>
        <source>串口 %1 不接受通信参数 %2,N,8,1：%3（%4）</source>
        <translation>The serial port %1 does not take the settings %2,N,8,1: %3 (%4)</translation>
    </message>
    <message>
        <source>串口号为空：请输入串口号（例如 4）或串口设备名（例如 /dev/ttyUSB0）</source>
        <translation>The port is empty: enter a port number (e.g. 4) or a serial device (e.g. /dev/ttyUSB0)</translation>
    </message>
    <message>
        <source>串口号必须在 0 到 255 之间</source>
        <translation>The port number must be from 0 to 255</translation>
    </message>
    <message>
        <source>设备不存在</source>
        <translation>the device does not exist</translation>
    </message>
    <message>
        <source>设备正被其他程序占用，或没有访问权限</source>
        <translation>the device is in use by another program, or access is denied</translation>
    </message>
    <message>
        <source>设备已经打开</source>
        <translation>the device is already open</translation>
    </message>
    <message>
        <source>设备未打开</source>
        <translation>the device is not open</translation>
    </message>
    <message>
        <source>写入失败</source>
        <translation>writing failed</translation>
    </message>
    <message>
        <source>读取失败，设备可能已被拔出</source>
        <translation>reading failed; the device may have been unplugged</translation>
    </message>
    <message>
        <source>设备已不可用，USB 转换器可能已被拔出</source>
        <translation>the device is gone; the USB adapter may have been unplugged</translation>
    </message>
    <message>
        <source>不是串口设备，或不支持这些参数</source>
        <translation>not a serial device, or it does not support these settings</translation>
    </message>
    <message>
        <source>操作超时</source>
        <translation>the operation timed out</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>无法打开串口 %1：%2（%3）</source>
        <translation>Cannot open the serial port %1: %2 (%3)</translation>
    </message>
    <message>
        <source>无法打开串口 %1：当前用户没有访问这个串口的权限（%2）。
在 Linux 上，请把当前用户加入 %3 组：在终端中执行
    sudo usermod -aG %3 $USER
然后注销并重新登录（或重启电脑），再点击“设定”。</source>
        <translation>Cannot open the serial port %1: this user may not use it (%2).
On Linux, add this user to the group %3: in a terminal, run
    sudo usermod -aG %3 $USER
then log out and in again (or restart the computer), and press “Set”.</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>串口 %1 的 USB 转换器延迟计时器为 %2 ms，每个应答最多晚到 %2 ms。改为 1 ms：sudo sh -c &apos;echo 1 &gt; %3&apos;</source>
        <translation>The USB adapter of port %1 holds received bytes up to %2 ms (its latency timer), so every reply comes up to %2 ms late. Set it to 1 ms: sudo sh -c &apos;echo 1 &gt; %3&apos;</translation>
    </message>
    <message>
        <source>本机串口（不是 USB 转换器）</source>
        <translation>the machine&apos;s own serial port (no USB adapter)</translation>
    </message>
    <message>
        <source>本机串口（不是 USB 转换器）：%1</source>
        <translation>the machine&apos;s own serial port (no USB adapter): %1</translation>
    </message>
    <message>
        <source>%1 是 Modbus TCP：这种连接只看得到本工具自己的请求和应答，听不到线路上别的主站。要监听，请用透明传输的串口服务器（tcp://主机:端口）或本机串口。</source>
        <translation>%1 is Modbus TCP: such a connection sees only this tool&apos;s own requests and replies, never another master on the line. To listen, use a transparent serial server (tcp://host:port) or a serial port of this computer.</translation>
    </message>
    <message>
        <source>内置的虚拟控制器不在任何线路上，没有别的主站可以监听。请选择串口或 tcp:// 地址。</source>
        <translation>The built-in controller is on no line: there is no other master to listen to. Choose a serial port or a tcp:// address.</translation>
    </message>
    <message>
        <source>串口 %1 已断开：%2</source>
        <translation>The serial port %1 was lost: %2</translation>
    </message>
    <message>
        <source>设备已不存在，USB 转换器已被拔出</source>
        <translation>the device is gone: the USB adapter was unplugged</translation>
    </message>
</context>
<context>
    <name>k9t::ShortNames</name>
    <message>
        <source>步距角</source>
        <translation>Step angle</translation>
    </message>
    <message>
        <source>细分</source>
        <translation>Microsteps</translation>
    </message>
    <message>
        <source>启动频率</source>
        <translation>Start freq.</translation>
    </message>
    <message>
        <source>加减频率</source>
        <translation>Accel. freq.</translation>
    </message>
    <message>
        <source>螺距</source>
        <translation>Lead</translation>
    </message>
    <message>
        <source>零点信号</source>
        <translation>Home signal</translation>
    </message>
    <message>
        <source>停止模式</source>
        <translation>Stop mode</translation>
    </message>
    <message>
        <source>手动速度</source>
        <translation>Jog speed</translation>
    </message>
    <message>
        <source>运行距离</source>
        <translation>Run distance</translation>
    </message>
    <message>
        <source>手动方向</source>
        <translation>Jog direction</translation>
    </message>
    <message>
        <source>到位</source>
        <translation>In position</translation>
    </message>
    <message>
        <source>正限位</source>
        <translation>Fwd limit</translation>
    </message>
    <message>
        <source>反限位</source>
        <translation>Rev limit</translation>
    </message>
    <message>
        <source>设备ID</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>启动信号</source>
        <translation>Start signal</translation>
    </message>
    <message>
        <source>急停信号</source>
        <translation>E-stop signal</translation>
    </message>
    <message>
        <source>运行次数</source>
        <translation>Run count</translation>
    </message>
    <message>
        <source>坐标</source>
        <translation>Coordinate</translation>
    </message>
    <message>
        <source>工程号</source>
        <translation>Project no.</translation>
    </message>
    <message>
        <source>总步数</source>
        <translation>Total steps</translation>
    </message>
    <message>
        <source>启动输入</source>
        <translation>Start input</translation>
    </message>
    <message>
        <source>步启动频率</source>
        <translation>Step start freq.</translation>
    </message>
    <message>
        <source>步加减频率</source>
        <translation>Step accel. freq.</translation>
    </message>
    <message>
        <source>步方向</source>
        <translation>Step direction</translation>
    </message>
    <message>
        <source>步速度</source>
        <translation>Step speed</translation>
    </message>
    <message>
        <source>步距离</source>
        <translation>Step distance</translation>
    </message>
    <message>
        <source>步输出</source>
        <translation>Step output</translation>
    </message>
    <message>
        <source>步延时</source>
        <translation>Step delay</translation>
    </message>
    <message>
        <source>循环起始</source>
        <translation>Loop from</translation>
    </message>
    <message>
        <source>循环结束</source>
        <translation>Loop to</translation>
    </message>
    <message>
        <source>循环次数</source>
        <translation>Loop count</translation>
    </message>
    <message>
        <source>设定步号</source>
        <translation>Set step no.</translation>
    </message>
    <message>
        <source>运行步</source>
        <translation>Running step</translation>
    </message>
    <message>
        <source>输入1</source>
        <translation>Input 1</translation>
    </message>
    <message>
        <source>输入2</source>
        <translation>Input 2</translation>
    </message>
    <message>
        <source>输入3</source>
        <translation>Input 3</translation>
    </message>
    <message>
        <source>输入4</source>
        <translation>Input 4</translation>
    </message>
    <message>
        <source>输入5</source>
        <translation>Input 5</translation>
    </message>
    <message>
        <source>输出1</source>
        <translation>Output 1</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>工程循环</source>
        <translation>Project loops</translation>
    </message>
    <message>
        <source>停止输入</source>
        <translation>Stop input</translation>
    </message>
    <message>
        <source>输出2</source>
        <translation>Output 2</translation>
    </message>
    <message>
        <source>输出3</source>
        <translation>Output 3</translation>
    </message>
    <message>
        <source>往返次数</source>
        <translation>Round trips</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>定位方式</source>
        <translation>Positioning</translation>
    </message>
    <message>
        <source>运行方式</source>
        <translation>Run mode</translation>
    </message>
    <message>
        <source>正转信号</source>
        <translation>Fwd signal</translation>
    </message>
    <message>
        <source>反转信号</source>
        <translation>Rev signal</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>读工程</source>
        <translation>Read project</translation>
    </message>
    <message>
        <source>清零</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>急停</source>
        <translation>E-stop</translation>
    </message>
    <message>
        <source>正转</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>反转</source>
        <translation>Reverse</translation>
    </message>
    <message>
        <source>回数据零</source>
        <translation>Data zero</translation>
    </message>
    <message>
        <source>单次运行</source>
        <translation>Single run</translation>
    </message>
    <message>
        <source>启动</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>回机械零</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>坐标清零</source>
        <translation>Clear coord.</translation>
    </message>
    <message>
        <source>输出1开</source>
        <translation>Output 1 on</translation>
    </message>
    <message>
        <source>输出1关</source>
        <translation>Output 1 off</translation>
    </message>
    <message>
        <source>输出2开</source>
        <translation>Output 2 on</translation>
    </message>
    <message>
        <source>输出2关</source>
        <translation>Output 2 off</translation>
    </message>
    <message>
        <source>输出3开</source>
        <translation>Output 3 on</translation>
    </message>
    <message>
        <source>输出3关</source>
        <translation>Output 3 off</translation>
    </message>
    <message>
        <source>上一步</source>
        <translation>Previous step</translation>
    </message>
    <message>
        <source>下一步</source>
        <translation>Next step</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>初始化</source>
        <translation>Initialise</translation>
    </message>
    <message>
        <source>%1%2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1高位</source>
        <translation>%1 (high)</translation>
    </message>
</context>
<context>
    <name>k9t::StatusStrip</name>
    <message>
        <source>通信监视 F12</source>
        <translation>Traffic monitor F12</translation>
    </message>
    <message>
        <source>打开通信监视窗口：每一帧的时间、字节和含义</source>
        <translation>Opens the traffic monitor: every frame&apos;s time, bytes and meaning</translation>
    </message>
    <message>
        <source>串口已断开</source>
        <translation>Port lost</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>Port closed</translation>
    </message>
    <message>
        <source>无应答 %1 秒</source>
        <translation>No reply for %1 s</translation>
    </message>
    <message>
        <source>通信正常</source>
        <translation>Line good</translation>
    </message>
    <message>
        <source>等待应答</source>
        <translation>Waiting for a reply</translation>
    </message>
    <message>
        <source>串口：未设定</source>
        <translation>Port: not set</translation>
    </message>
    <message>
        <source>串口 %1  %2</source>
        <translation>Port %1  %2</translation>
    </message>
    <message>
        <source>串口 %1</source>
        <translation>Port %1</translation>
    </message>
    <message>
        <source>请求 %1   应答 %2   CRC 错误 %3   长度错误 %4</source>
        <translation>Requests %1 · replies %2 · CRC errors %3 · length errors %4</translation>
    </message>
    <message>
        <source>   发送失败 %1</source>
        <translation>   send failed %1</translation>
    </message>
    <message>
        <source>   拒绝 %1</source>
        <translation>   refused %1</translation>
    </message>
    <message>
        <source>   未确认 %1</source>
        <translation>   not confirmed %1</translation>
    </message>
    <message>
        <source>响应 %1 ms   平均 %2 ms</source>
        <translation>Reply %1 ms   mean %2 ms</translation>
    </message>
    <message>
        <source>请检查设备ID号和波特率，或用 工具 → 查找控制器…</source>
        <translation>Check the device ID and the baud rate, or use Tools → Find controller…</translation>
    </message>
    <message>
        <source>连接已断开</source>
        <translation>Connection lost</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>线路 %1</source>
        <translation>Line %1</translation>
    </message>
    <message>
        <source>Modbus TCP</source>
        <translation>Modbus TCP</translation>
    </message>
    <message>
        <source>适配器回显</source>
        <translation>Adapter echo</translation>
    </message>
    <message>
        <source>自动检测回显（默认）</source>
        <translation>Detect the echo (default)</translation>
    </message>
    <message>
        <source>总是去除回显</source>
        <translation>Always remove the echo</translation>
    </message>
    <message>
        <source>从不去除回显（适配器不回显）</source>
        <translation>Never remove the echo (the adapter does not echo)</translation>
    </message>
    <message>
        <source>右键：适配器回显的处理方式</source>
        <translation>Right-click: how the adapter&apos;s echo is handled</translation>
    </message>
    <message>
        <source>适配器回显：已去除</source>
        <translation>Adapter echo: removed</translation>
    </message>
    <message>
        <source>适配器把每个请求原样送回。这些回显已从接收的数据中去除，只有控制器的应答才确认命令。右键可更改。</source>
        <translation>The adapter hands every request back as it was sent. These echoes are removed from what is received; only the controller&apos;s replies confirm commands. Right-click to change.</translation>
    </message>
    <message>
        <source>未确认：“%1”</source>
        <translation>Not confirmed: “%1”</translation>
    </message>
    <message>
        <source>控制器刚才还有应答，现在没有：请检查控制器的电源和接线</source>
        <translation>The controller was replying and has gone silent: check its power and its cable</translation>
    </message>
</context>
<context>
    <name>k9t::TcpLine</name>
    <message>
        <source>对方关闭了连接</source>
        <translation>the other end closed the connection</translation>
    </message>
    <message>
        <source>“%1”不是网络地址</source>
        <translation>“%1” is not a network address</translation>
    </message>
    <message>
        <source>无法连接 %1：主机没有应答，仍在尝试连接（请检查地址、网线和设备电源）</source>
        <translation>Cannot connect to %1: the host does not reply; still trying (check the address, the network cable and the device&apos;s power)</translation>
    </message>
    <message>
        <source>无法连接 %1：连接被拒绝（主机在，但这个端口上没有服务：请检查端口号）</source>
        <translation>Cannot connect to %1: connection refused (the host is there, but nothing serves this port: check the port number)</translation>
    </message>
    <message>
        <source>无法连接 %1：找不到主机 %2（请检查主机名或 IP 地址）</source>
        <translation>Cannot connect to %1: host %2 not found (check the host name or IP address)</translation>
    </message>
    <message>
        <source>无法连接 %1：主机没有应答（连接超时）</source>
        <translation>Cannot connect to %1: the host does not reply (connection timed out)</translation>
    </message>
    <message>
        <source>无法连接 %1：网络不通（%2）</source>
        <translation>Cannot connect to %1: the network cannot be reached (%2)</translation>
    </message>
    <message>
        <source>无法连接 %1：系统不允许这个连接（%2）</source>
        <translation>Cannot connect to %1: the system does not allow this connection (%2)</translation>
    </message>
    <message>
        <source>无法连接 %1：%2</source>
        <translation>Cannot connect to %1: %2</translation>
    </message>
    <message>
        <source>%1 的连接已断开：%2</source>
        <translation>The connection to %1 was lost: %2</translation>
    </message>
</context>
<context>
    <name>k9t::Tooltips</name>
    <message>
        <source>单位 0.01</source>
        <translation>in units of 0.01</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>代码</source>
        <translation>code</translation>
    </message>
    <message>
        <source>1 为 ON，其他为 OFF</source>
        <translation>1 is ON, any other value OFF</translation>
    </message>
    <message>
        <source>%1，%2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 到 %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>只显示控制器的值</source>
        <translation>shows the controller&apos;s value only</translation>
    </message>
    <message>
        <source>0 为“%1”，1 为“%2”</source>
        <translation>0 is “%1”, 1 is “%2”</translation>
    </message>
    <message>
        <source>%1 %2：连接的控制器地址，0 到 255；“设定新ID”把它写入控制器，%3 到 %4</source>
        <translation>%1 %2: the address of the controller to connect to, 0 to 255; “Set new ID” writes it to the controller, %3 to %4</translation>
    </message>
    <message>
        <source>通信波特率：串口的速度，须与控制器的波特率相同</source>
        <translation>Baud rate: the speed of the serial port, the same as the controller&apos;s</translation>
    </message>
    <message>
        <source>线圈 %1：%2</source>
        <translation>Coil %1: %2</translation>
    </message>
    <message>
        <source>写入寄存器 %1：%2</source>
        <translation>Writes register %1: %2</translation>
    </message>
    <message>
        <source>写入寄存器 %1 起</source>
        <translation>Writes the registers from %1</translation>
    </message>
    <message>
        <source>%1，然后%2</source>
        <translation>%1, then %2</translation>
    </message>
    <message>
        <source>。停止命令：线路中断时也会保留，线路恢复后立即发送</source>
        <translation>. A stop: kept while the line is away and sent as soon as it is back</translation>
    </message>
    <message>
        <source>返回主界面</source>
        <translation>Back to the main screen</translation>
    </message>
    <message>
        <source>按串口号、设备ID号和波特率打开串口，连接控制器</source>
        <translation>Opens the serial port with the port, device ID and baud rate given and connects to the controller</translation>
    </message>
    <message>
        <source>关闭串口，退出程序</source>
        <translation>Closes the serial port and ends the tool</translation>
    </message>
    <message>
        <source>打开“%1”</source>
        <translation>Opens “%1”</translation>
    </message>
    <message>
        <source>电机%1转到 %2°：写入寄存器 %3 %4，值 %5</source>
        <translation>Motor %1 to %2°: writes registers %3 %4, value %5</translation>
    </message>
</context>
<context>
    <name>k9t::TrafficMonitor</name>
    <message>
        <source>发送</source>
        <translation>sent</translation>
    </message>
    <message>
        <source>发送失败</source>
        <translation>send failed</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>received</translation>
    </message>
    <message>
        <source>应答已接受</source>
        <translation>reply taken</translation>
    </message>
    <message>
        <source>过期应答（未采用）</source>
        <translation>late reply (not used)</translation>
    </message>
    <message>
        <source>拒绝</source>
        <translation>refused</translation>
    </message>
    <message>
        <source>丢弃的字节</source>
        <translation>dropped bytes</translation>
    </message>
    <message>
        <source>CRC 错误</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>长度不足</source>
        <translation>cut short</translation>
    </message>
    <message>
        <source>未确认</source>
        <translation>not confirmed</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>notice</translation>
    </message>
    <message>
        <source>%1  Form%2  ! 未确认  “%3”没有及时应答，命令可能已经执行</source>
        <translation>%1  Form%2  ! not confirmed  “%3” got no reply in time; the command may have been carried out</translation>
    </message>
    <message>
        <source>通信监视</source>
        <translation>Traffic monitor</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>另存为…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>仅错误</source>
        <translation>Errors only</translation>
    </message>
    <message>
        <source> 行</source>
        <translation> lines</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>最多保留</source>
        <translation>Keep at most</translation>
    </message>
    <message numerus="yes">
        <source>…… %1 条记录已不在缓存中，未能显示</source>
        <translation>
            <numerusform>…… %1 entry is no longer kept and cannot be shown</numerusform>
            <numerusform>…… %1 entries are no longer kept and cannot be shown</numerusform>
        </translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>通信记录-%1.txt</source>
        <translation>traffic-%1.txt</translation>
    </message>
    <message>
        <source>（已暂停）</source>
        <translation> (paused)</translation>
    </message>
    <message>
        <source>通信记录</source>
        <translation>Traffic</translation>
    </message>
    <message>
        <source>跟随</source>
        <translation>Follow</translation>
    </message>
    <message>
        <source>跟随最新的一行；向上滚动时关闭，滚动到末尾时打开</source>
        <translation>Follow the newest line; scrolling up turns it off, scrolling to the end on</translation>
    </message>
    <message>
        <source>全部界面</source>
        <translation>All screens</translation>
    </message>
    <message>
        <source>全部功能码</source>
        <translation>All functions</translation>
    </message>
    <message>
        <source>读寄存器(03)</source>
        <translation>Read registers (03)</translation>
    </message>
    <message>
        <source>写线圈(05)</source>
        <translation>Write coil (05)</translation>
    </message>
    <message>
        <source>写寄存器(06)</source>
        <translation>Write register (06)</translation>
    </message>
    <message>
        <source>写多个寄存器(16)</source>
        <translation>Write registers (16)</translation>
    </message>
    <message>
        <source>其他功能码</source>
        <translation>Other functions</translation>
    </message>
    <message>
        <source>收发</source>
        <translation>Both ways</translation>
    </message>
    <message>
        <source>→ 仅发送</source>
        <translation>→ Sent only</translation>
    </message>
    <message>
        <source>← 仅接收</source>
        <translation>← Received only</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>查找：</source>
        <translation>Find:</translation>
    </message>
    <message numerus="yes">
        <source>…… %1 条记录已不在缓存中，未能记录</source>
        <translation>
            <numerusform>…… %1 entry was no longer kept and could not be logged</numerusform>
            <numerusform>…… %1 entries were no longer kept and could not be logged</numerusform>
        </translation>
    </message>
    <message>
        <source>未找到“%1”</source>
        <translation>“%1” not found</translation>
    </message>
    <message>
        <source>适配器回显（已去除）</source>
        <translation>Adapter echo (removed)</translation>
    </message>
    <message numerus="yes">
        <source>%n 字节，未成帧</source>
        <translation>
            <numerusform>%n byte, no frame</numerusform>
            <numerusform>%n bytes, no frame</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 字节不属于任何应答，已丢弃</source>
        <translation>
            <numerusform>%n byte belongs to no reply; dropped</numerusform>
            <numerusform>%n bytes belong to no reply; dropped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1  （%n 段，最大间隔 %2 ms）</source>
        <translation>
            <numerusform>%1  (%n piece, largest gap %2 ms)</numerusform>
            <numerusform>%1  (%n pieces, largest gap %2 ms)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 行%1</source>
        <translation>
            <numerusform>%n line%1</numerusform>
            <numerusform>%n lines%1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::VirtualController</name>
    <message>
        <source>参数保存失败：%1</source>
        <translation>Saving the parameters failed: %1</translation>
    </message>
</context>
<context>
    <name>k9t::care::BackupWindow</name>
    <message>
        <source>备份参数</source>
        <translation>Back up parameters</translation>
    </message>
    <message>
        <source>备份文件（.json）</source>
        <translation>Backup file (.json)</translation>
    </message>
    <message>
        <source>开始备份</source>
        <translation>Back up</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>备份到</source>
        <translation>Back up to</translation>
    </message>
    <message>
        <source>读取全部参数和工程的每一步，保存到文件。</source>
        <translation>Reads every parameter and every step of the project and saves them to a file.</translation>
    </message>
    <message>
        <source>请先选择备份文件</source>
        <translation>Choose a backup file first</translation>
    </message>
    <message>
        <source>备份失败，没有写入文件：%1</source>
        <translation>Backup failed, no file written: %1</translation>
    </message>
    <message>
        <source>已取消，没有写入文件</source>
        <translation>Cancelled, no file written</translation>
    </message>
    <message>
        <source>正在读取控制器…</source>
        <translation>Reading the controller…</translation>
    </message>
    <message>
        <source>备份完成：%1、%2已写入“%3”</source>
        <translation>Backup done: %1 and %2 written to “%3”</translation>
    </message>
    <message numerus="yes">
        <source>%n 个寄存器</source>
        <translation>
            <numerusform>%n register</numerusform>
            <numerusform>%n registers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 步工程</source>
        <translation>
            <numerusform>%n project step</numerusform>
            <numerusform>%n project steps</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::care::CareWindow</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>正在取消…</source>
        <translation>Cancelling…</translation>
    </message>
    <message>
        <source>设备ID号必须在 1 到 247 之间</source>
        <translation>The device ID must be from 1 to 247</translation>
    </message>
    <message>
        <source>串口正被其他界面使用：请回到主界面再试</source>
        <translation>Another screen is using the serial port: go back to the main screen and try again</translation>
    </message>
    <message>
        <source>正在取消，完成后可以关闭窗口…</source>
        <translation>Cancelling; the window can be closed once it has stopped…</translation>
    </message>
    <message>
        <source>参数备份 (*.json);;所有文件 (*)</source>
        <translation>Parameter backups (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>浏览…</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>保存备份</source>
        <translation>Save backup</translation>
    </message>
    <message>
        <source>打开备份</source>
        <translation>Open backup</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>设备ID号</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>通信波特率</source>
        <translation>Baud rate</translation>
    </message>
</context>
<context>
    <name>k9t::care::Cli</name>
    <message>
        <source>--%1 只用于 scan</source>
        <translation>--%1 is for scan only</translation>
    </message>
    <message>
        <source>scan 用 --ids，不用 --id</source>
        <translation>scan takes --ids, not --id</translation>
    </message>
    <message>
        <source>--port 为空：请给出端口号或串口设备</source>
        <translation>--port is empty: give a port number or a serial device</translation>
    </message>
    <message>
        <source>--id 必须是 1 到 247 之间的设备ID号</source>
        <translation>--id must be a device ID from 1 to 247</translation>
    </message>
    <message>
        <source>--baud 必须是以下之一：%1</source>
        <translation>--baud must be one of %1</translation>
    </message>
    <message>
        <source>缺少 --port</source>
        <translation>--port is needed</translation>
    </message>
    <message>
        <source>缺少 --id</source>
        <translation>--id is needed</translation>
    </message>
    <message>
        <source>scan 不接受文件</source>
        <translation>scan takes no file</translation>
    </message>
    <message>
        <source>--ids 应为 1-247 之内的一个ID号或一个范围，例如 1-20</source>
        <translation>--ids takes an ID or a range within 1-247, e.g. 1-20</translation>
    </message>
    <message>
        <source>--wait 取毫秒数，0 到 60000</source>
        <translation>--wait takes milliseconds, 0 to 60000</translation>
    </message>
    <message>
        <source>ID %1 波特率 %2</source>
        <translation>ID %1, %2 baud</translation>
    </message>
    <message>
        <source>没有控制器应答</source>
        <translation>no controller replied</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>read</translation>
    </message>
    <message>
        <source>backup 需要一个文件</source>
        <translation>backup takes one file</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>file</translation>
    </message>
    <message>
        <source>控制器</source>
        <translation>controller</translation>
    </message>
    <message>
        <source>compare 需要一个文件和一台控制器，或者两个文件</source>
        <translation>compare takes one file and a controller, or two files</translation>
    </message>
    <message>
        <source>%1：%2 %3，%4 %5</source>
        <translation>%1: %2 %3, %4 %5</translation>
    </message>
    <message>
        <source>restore 需要一个文件</source>
        <translation>restore takes one file</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>restore</translation>
    </message>
    <message>
        <source>已写入 %1</source>
        <translation>written %1</translation>
    </message>
    <message>
        <source>未通过校验 %1：%2</source>
        <translation>not verified %1: %2</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>save</translation>
    </message>
    <message>
        <source>控制器已保存参数</source>
        <translation>saved</translation>
    </message>
    <message>
        <source>--lang 取 zh 或 en</source>
        <translation>--lang takes zh or en</translation>
    </message>
    <message>
        <source>未知命令“%1”</source>
        <translation>unknown command “%1”</translation>
    </message>
    <message>
        <source>program 后面应为 read、write 或 compare</source>
        <translation>program takes read, write or compare</translation>
    </message>
    <message>
        <source>--link-settings 不用于 program</source>
        <translation>--link-settings is not for program</translation>
    </message>
    <message>
        <source>--save 只用于 program write</source>
        <translation>--save is for program write only</translation>
    </message>
    <message>
        <source>program %1 需要一个工程文件</source>
        <translation>program %1 takes one project file</translation>
    </message>
    <message>
        <source>注意：%1</source>
        <translation>note: %1</translation>
    </message>
    <message>
        <source>控制器的工程与文件相同，无需写入</source>
        <translation>the controller holds the file&apos;s project: nothing to write</translation>
    </message>
    <message>
        <source>写入工程</source>
        <translation>write</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>--port 应为 0 到 255 之间的端口号、串口设备、tcp://主机:端口、mbtcp://主机:端口/单元标识符 或 sim</source>
        <translation>--port takes a port number from 0 to 255, a serial device, tcp://HOST:PORT, mbtcp://HOST:PORT/UNIT or sim</translation>
    </message>
    <message>
        <source>%1 线路上波特率不传到控制器：每个 ID 只询问一次（按 %2 计算传输时间）</source>
        <translation>on %1 the baud rate does not reach the controller: each ID is asked once (wire time counted at %2)</translation>
    </message>
    <message>
        <source>--%1 只能给出一次</source>
        <translation>--%1 may be given only once</translation>
    </message>
    <message>
        <source>--port 的写法与串口号输入框相同：端口号 n 即 COMn（如 --port 3 或 --port COM3，
见设备管理器的“端口 (COM 和 LPT)”）、tcp://主机:端口（串口服务器）、
mbtcp://主机:端口/单元标识符（Modbus TCP 网关）或 sim（程序内置的虚拟控制器）。
</source>
        <translation>--port takes what the port box takes: port n is COMn (--port 3 or --port COM3; see
“Ports (COM &amp; LPT)” in the Device Manager), tcp://HOST:PORT (a serial device server),
mbtcp://HOST:PORT/UNIT (a Modbus TCP gateway) or sim (the virtual controller built
into the tool).
</translation>
    </message>
    <message>
        <source>--port 的写法与串口号输入框相同：端口号（见 K9T_PORT_&lt;n&gt;）、设备路径、
tcp://主机:端口（串口服务器）、mbtcp://主机:端口/单元标识符（Modbus TCP 网关）
或 sim（程序内置的虚拟控制器）。
</source>
        <translation>--port takes what the port box takes: a number (see K9T_PORT_&lt;n&gt;), a device path,
tcp://HOST:PORT (a serial device server), mbtcp://HOST:PORT/UNIT (a Modbus TCP
gateway) or sim (the virtual controller built into the tool).
</translation>
    </message>
    <message>
        <source>--lang zh|en：输出所用的语言（默认按 Windows 的显示语言）。
</source>
        <translation>--lang zh|en: the language of what the tool says (default: the display language of
Windows).
</translation>
    </message>
    <message>
        <source>--count 只用于 linetest</source>
        <translation>--count is for linetest only</translation>
    </message>
    <message>
        <source>--%1 不用于 linetest</source>
        <translation>--%1 is not for linetest</translation>
    </message>
    <message>
        <source>--log 只用于 listen</source>
        <translation>--log is for listen only</translation>
    </message>
    <message>
        <source>--%1 不用于 listen：监听时不发送任何请求</source>
        <translation>--%1 is not for listen: listening sends no request</translation>
    </message>
    <message>
        <source>linetest 不接受文件</source>
        <translation>linetest takes no file</translation>
    </message>
    <message>
        <source>--count 取每种波特率的读取次数，1 到 %1</source>
        <translation>--count takes the reads at each baud rate, 1 to %1</translation>
    </message>
    <message>
        <source>%1 线路上波特率不传到控制器：只测试一次（按 %2 计算传输时间）</source>
        <translation>on %1 no baud rate reaches the controller: tested once (wire time counted at %2)</translation>
    </message>
    <message>
        <source>%1 波特</source>
        <translation>%1 baud</translation>
    </message>
    <message>
        <source>线路测试</source>
        <translation>Line test</translation>
    </message>
    <message>
        <source>listen 不接受文件</source>
        <translation>listen takes no file</translation>
    </message>
    <message>
        <source>用法：k9t-tool scan --port P [--ids 1-247] [--baud 9600,19200,...] [--wait MS] [--all]
在一个串口上查找控制器：依次询问每个设备ID号（默认 1 到 247），每种常用波特率
（9600 19200 38400 57600 115200）各试一次，用 --baud 可以指定其中几种（按给出的
顺序）；--wait 是每次询问在传输时间之外多等的毫秒数（默认 100）。scan 找到第一个
控制器就停止，加 --all 则查找全部。在网络线路（tcp://、mbtcp://）和 sim 上波特率
不传到控制器，每个 ID 只询问一次。找到的控制器写到标准输出，一行一个。
</source>
        <translation>usage: k9t-tool scan --port P [--ids 1-247] [--baud 9600,19200,...] [--wait MS] [--all]
Finds controllers on one port: asks each device ID (1 to 247 unless --ids says)
once at each usual baud rate (9600 19200 38400 57600 115200), or only at those
--baud names, in the order given; --wait is how many milliseconds each request
waits beyond its wire time (default 100). scan stops at the first controller;
--all finds them all. On a network line (tcp://, mbtcp://) and sim the baud rate
never reaches the controller: each ID is asked once. Each controller found is
printed on standard output, one a line.
</translation>
    </message>
    <message>
        <source>用法：k9t-tool backup --port P --id N [--baud B] 文件
读取控制器的全部参数和工程的每一步，存入文件（JSON）；已有的文件只在新文件完整
写好之后才被替换。
</source>
        <translation>usage: k9t-tool backup --port P --id N [--baud B] FILE
Reads all of a controller&apos;s parameters and every step of its project into FILE
(JSON); a file already there is replaced only once the new one is written whole.
</translation>
    </message>
    <message>
        <source>用法：k9t-tool compare --port P --id N [--baud B] 文件
      k9t-tool compare 文件1 文件2
比较控制器与备份文件，或两个备份文件：不同的项写到标准输出，一行一项。退出码：
相同为 0，不同为 1，无法比较为 2。
</source>
        <translation>usage: k9t-tool compare --port P --id N [--baud B] FILE
       k9t-tool compare FILE1 FILE2
Compares a controller with a backup file, or two backup files: each difference
is printed on standard output, one a line, and what was found on standard
error. Exit status: 0 identical, 1 different, 2 could not compare.
</translation>
    </message>
    <message>
        <source>用法：k9t-tool restore --port P --id N [--baud B] 文件 [--save] [--link-settings]
把备份文件中与控制器不同的寄存器写入控制器，逐个读回校验；加 --save 则让控制器
保存参数。设备ID号和波特率只在加 --link-settings 时写入（改变它们会切断通信）。
</source>
        <translation>usage: k9t-tool restore --port P --id N [--baud B] FILE [--save] [--link-settings]
Writes the registers of a backup file that differ from the controller and reads
each one back; with --save the controller then saves its parameters. The device
ID and the baud rate are written only with --link-settings (changing them cuts
the line).
</translation>
    </message>
    <message>
        <source>用法：k9t-tool program read|write|compare --port P --id N [--baud B] 文件 [--save]
program read 把整个工程（工程头和每一步）读入工程文件；program write 只写入与控制器
不同的步和寄存器，逐个读回校验，加 --save 则让控制器保存参数；program compare
比较工程文件与控制器（相同为 0，不同为 1）。write 先检查文件，有问题则什么也不写。
</source>
        <translation>usage: k9t-tool program read|write|compare --port P --id N [--baud B] FILE [--save]
program read reads the whole project (its header and every step) into a project
file; program write writes only the steps and registers that differ from the
controller and reads each one back, and with --save the controller then saves
its parameters; program compare compares the project file with the controller
(0 identical, 1 different). write checks the file first and writes nothing when
it has a problem.
</translation>
    </message>
    <message>
        <source>用法：k9t-tool linetest --port P --id N [--baud 9600,19200,...] [--count N]
linetest 在每种波特率下定时读取 N 次（默认 %1 次，最多 %2 次；波特率默认 9600），
列出应答、丢失、CRC 和长度错误、往返时间（中位、99%、最长和分布）、适配器的回显
和 USB 转换器的延迟计时器，并说明线路的问题和解决办法。只读取，不写入控制器。
线路良好为 0，有问题为 1。
</source>
        <translation>usage: k9t-tool linetest --port P --id N [--baud 9600,19200,...] [--count N]
linetest makes N timed reads at each baud rate (default %1, at most %2; the rate
defaults to 9600) and lists the replies, the losses, CRC and length errors, the round
trips (median, 99 %, longest and their spread), the adapter&apos;s echo and a USB
adapter&apos;s latency timer, with what is wrong with the line and what to try. It only
reads: nothing is written to the controller. Exit status 0: the line is good, 1: it is not.
</translation>
    </message>
    <message>
        <source>用法：k9t-tool listen --port P [--baud B] [--log FILE]
listen 只监听线路上另一台主站的通信，不发送任何字节（DTR 和 RTS 保持关闭）：
每个请求和它的应答按寄存器表显示，--log 同时写入文件；按 Ctrl+C 停止。
可用于串口和 tcp://（透明传输的串口服务器），不能用于 mbtcp://。
</source>
        <translation>usage: k9t-tool listen --port P [--baud B] [--log FILE]
listen only listens to another master&apos;s traffic on the line and sends no byte (DTR
and RTS are held off): each request with its reply, named by the register map, and
with --log in a file as well; Ctrl+C stops it. On a serial port or tcp:// (a
transparent serial server), not on mbtcp://.
</translation>
    </message>
    <message>
        <source>--lang zh|en：输出所用的语言（默认按 LANGUAGE、LC_ALL、LC_MESSAGES、LANG 中最先设置的
一个：zh 开头为中文，其余为英文）。
</source>
        <translation>--lang zh|en: the language of what the tool says (default: the first of LANGUAGE,
LC_ALL, LC_MESSAGES and LANG that is set: Chinese for zh..., English for any other).
</translation>
    </message>
    <message>
        <source>--baud：主界面波特率框中的一种。可用的波特率：%1
</source>
        <translation>--baud: one of the baud rates of the main screen&apos;s box: %1
</translation>
    </message>
    <message>
        <source>请运行“%1 --help”查看用法。</source>
        <translation>Try “%1 --help”.</translation>
    </message>
    <message>
        <source>查找</source>
        <comment>the scan command, as its progress names it</comment>
        <translation>scan</translation>
    </message>
    <message>
        <source>%1和%2已写入 %3</source>
        <translation>%1 and %2 written to %3</translation>
    </message>
    <message numerus="yes">
        <source>%n 个寄存器</source>
        <translation>
            <numerusform>%n register</numerusform>
            <numerusform>%n registers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 步工程</source>
        <translation>
            <numerusform>%n project step</numerusform>
            <numerusform>%n project steps</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>完全相同：比较了 %n 项</source>
        <translation>
            <numerusform>identical: %n item compared</numerusform>
            <numerusform>identical: %n items compared</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>比较了 %n 项，其中 %1 项不同</source>
        <translation>
            <numerusform>%n item compared, %1 of them different</numerusform>
            <numerusform>%n items compared, %1 of them different</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>中断前已写入 %1 个寄存器（共 %n 个）</source>
        <translation>
            <numerusform>%1 of %n register written before it stopped</numerusform>
            <numerusform>%1 of %n registers written before it stopped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个寄存器已写入并校验</source>
        <translation>
            <numerusform>%n register written and verified</numerusform>
            <numerusform>%n registers written and verified</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已读取 %1 步（共 %n 步）</source>
        <translation>
            <numerusform>%1 of %n step read</numerusform>
            <numerusform>%1 of %n steps read</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 步工程已写入 %1</source>
        <translation>
            <numerusform>a project of %n step written to %1</numerusform>
            <numerusform>a project of %n steps written to %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>工程文件与控制器的工程相同（%n 步）</source>
        <translation>
            <numerusform>the project file and the controller&apos;s project are the same (%n step)</numerusform>
            <numerusform>the project file and the controller&apos;s project are the same (%n steps)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>工程文件与控制器有 %n 处不同</source>
        <translation>
            <numerusform>the project file and the controller differ in %n place</numerusform>
            <numerusform>the project file and the controller differ in %n places</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::care::Commission</name>
    <message>
        <source>线路</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>控制器与参数</source>
        <translation>Controller and parameters</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>十二个角度</source>
        <translation>Twelve angles</translation>
    </message>
    <message>
        <source>正转、反转和停止</source>
        <translation>Forward, reverse and stop</translation>
    </message>
    <message>
        <source>运行工程</source>
        <translation>Project run</translation>
    </message>
    <message>
        <source>工程步</source>
        <translation>Project steps</translation>
    </message>
    <message>
        <source>%1（电机%2）</source>
        <translation>%1 (motor %2)</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>passed</translation>
    </message>
    <message>
        <source>未通过</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>skipped</translation>
    </message>
    <message>
        <source>未执行</source>
        <translation>not run</translation>
    </message>
    <message>
        <source>注意：%1 的回显来迟了（已判为未确认）</source>
        <translation>Note: the echo of %1 came late (already taken as not confirmed)</translation>
    </message>
    <message>
        <source>没有收到%1的回显：命令可能已经执行，没有再发送</source>
        <translation>No echo of %1: the command may have been carried out; it was not sent again</translation>
    </message>
    <message>
        <source>控制器没有应答（%1）</source>
        <translation>The controller did not reply (%1)</translation>
    </message>
    <message>
        <source>数值无法发送（%1）</source>
        <translation>The values cannot be sent (%1)</translation>
    </message>
    <message>
        <source>控制器一直忙，没有执行（%1）</source>
        <translation>The controller stayed busy and did not carry it out (%1)</translation>
    </message>
    <message>
        <source>控制器拒绝了%1（%2）</source>
        <translation>The controller refused %1 (%2)</translation>
    </message>
    <message>
        <source>本程序的线路测试尚不可用</source>
        <translation>This tool&apos;s line test is not available yet</translation>
    </message>
    <message numerus="yes">
        <source>%n 次读取没有得到应答（已重新读取）</source>
        <translation>
            <numerusform>%n read got no reply (read again)</numerusform>
            <numerusform>%n reads got no reply (read again)</numerusform>
        </translation>
    </message>
    <message>
        <source>另有：%1</source>
        <translation>Also: %1</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>按要求跳过</source>
        <translation>skipped as asked</translation>
    </message>
    <message>
        <source>没有得到“机器将要运动”的许可</source>
        <translation>no go ahead for “The machine is about to move”</translation>
    </message>
    <message>
        <source>停止命令没有得到确认：不再让机器运动</source>
        <translation>A stop was not confirmed: nothing more is set moving</translation>
    </message>
    <message>
        <source>已读取 %1 步（共 %2 步）</source>
        <translation>steps read: %1 of %2</translation>
    </message>
    <message>
        <source>工程号 %1，%2 步，循环 %3 次</source>
        <translation>Project %1, total steps: %2, loops: %3</translation>
    </message>
    <message>
        <source>注意：%1</source>
        <translation>note: %1</translation>
    </message>
    <message>
        <source>通信中断：%1</source>
        <translation>Communication lost: %1</translation>
    </message>
    <message>
        <source>通信中断，未执行</source>
        <translation>Line lost: not run</translation>
    </message>
    <message>
        <source>停止命令无法发送：%1</source>
        <translation>The stops could not be sent: %1</translation>
    </message>
    <message>
        <source>操作员中止了运行</source>
        <translation>The operator stopped the run</translation>
    </message>
    <message>
        <source>运行已中止，未执行</source>
        <translation>The run was stopped: not run</translation>
    </message>
    <message>
        <source>读取电机%1的手动速度、运行距离和方向（%2 到 %3）</source>
        <translation>Read motor %1&apos;s jog speed, run distance and direction (%2 to %3)</translation>
    </message>
    <message>
        <source>读取电机%1的相对/绝对 %2</source>
        <translation>Read motor %1&apos;s relative/absolute %2</translation>
    </message>
    <message>
        <source>读取电机%1的坐标和状态</source>
        <translation>Read motor %1&apos;s coordinate and state</translation>
    </message>
    <message>
        <source>开始时电机%1正在运动</source>
        <translation>Motor %1 was moving at the start</translation>
    </message>
    <message>
        <source>开始时：电机1 坐标 %1，距离 %2，方向 %3，%4；电机2 坐标 %5，距离 %6，方向 %7，%8</source>
        <translation>At the start: motor 1 coordinate %1, distance %2, direction %3, %4; motor 2 coordinate %5, distance %6, direction %7, %8</translation>
    </message>
    <message>
        <source>绝对</source>
        <translation>absolute</translation>
    </message>
    <message>
        <source>相对</source>
        <translation>relative</translation>
    </message>
    <message>
        <source>读取设备ID 40017</source>
        <translation>Read the device ID 40017</translation>
    </message>
    <message>
        <source>设备ID：以 ID %1 询问，40017 读回 %2</source>
        <translation>Device ID: asked as ID %1, 40017 reads %2</translation>
    </message>
    <message>
        <source>40017 为 %1，与所用的 ID %2 不同（新的 ID 要在控制器重启后生效）</source>
        <translation>40017 holds %1, not the ID %2 in use (a new ID takes effect once the controller restarts)</translation>
    </message>
    <message>
        <source>读取波特率 40074/40075</source>
        <translation>Read the baud rate 40074/40075</translation>
    </message>
    <message>
        <source>波特率：线路 %1，40074/40075 读回 %2</source>
        <translation>Baud rate: line %1, 40074/40075 read %2</translation>
    </message>
    <message>
        <source>波特率：40074/40075 读回 %1（网络线路，线路本身的波特率不经过本程序）</source>
        <translation>Baud rate: 40074/40075 read %1 (a network line: the wire&apos;s own rate does not pass through this tool)</translation>
    </message>
    <message>
        <source>40074/40075 为 %1，与线路的 %2 波特不同</source>
        <translation>40074/40075 hold %1, not the line&apos;s %2 baud</translation>
    </message>
    <message>
        <source>读取参数 %1 到 %2</source>
        <translation>Read parameters %1 to %2</translation>
    </message>
    <message>
        <source>已读取 %1 个参数寄存器</source>
        <translation>%1 parameter registers read</translation>
    </message>
    <message>
        <source>没有参考备份：参数只列出，不比较</source>
        <translation>No reference backup: the parameters are listed, not compared</translation>
    </message>
    <message>
        <source>%1：参考 %2，控制器 %3</source>
        <translation>%1: reference %2, controller %3</translation>
    </message>
    <message numerus="yes">
        <source>%n 项参数与参考备份不同</source>
        <translation>
            <numerusform>%n parameter differs from the reference backup</numerusform>
            <numerusform>%n parameters differ from the reference backup</numerusform>
        </translation>
    </message>
    <message>
        <source>所有参数与参考备份 %1 相同</source>
        <translation>Every parameter equals the reference backup %1</translation>
    </message>
    <message>
        <source>读取电机%1的坐标</source>
        <translation>Read motor %1&apos;s coordinate</translation>
    </message>
    <message>
        <source>回零 %1</source>
        <translation>Home %1</translation>
    </message>
    <message>
        <source>电机%1已回零：坐标 %2，用时 %3 秒</source>
        <translation>Motor %1 homed: coordinate %2, in %3 s</translation>
    </message>
    <message>
        <source>%1：已确认；目标 %2，超时 %3 秒，容差 ±%4</source>
        <translation>%1: confirmed; target %2, time-out %3 s, tolerance ±%4</translation>
    </message>
    <message>
        <source>%1 秒内没有到位：目标 %2，%3</source>
        <translation>Not in place within %1 s: target %2, %3</translation>
    </message>
    <message>
        <source>坐标 %1，状态 %2</source>
        <translation>coordinate %1, state %2</translation>
    </message>
    <message>
        <source>最后一次读取没有应答</source>
        <translation>the last read got no reply</translation>
    </message>
    <message>
        <source>停止电机%1 %2</source>
        <translation>Stop motor %1 %2</translation>
    </message>
    <message>
        <source>停止 %1 已确认</source>
        <translation>Stop %1 confirmed</translation>
    </message>
    <message>
        <source>停止 %1 被拒绝（%2）</source>
        <translation>Stop %1 refused (%2)</translation>
    </message>
    <message>
        <source>停止 %1 没有得到应答</source>
        <translation>Stop %1 got no reply</translation>
    </message>
    <message>
        <source>急停 %1</source>
        <translation>Emergency stop %1</translation>
    </message>
    <message>
        <source>急停 %1 已确认</source>
        <translation>Emergency stop %1 confirmed</translation>
    </message>
    <message>
        <source>急停 %1 也没有得到确认：请在机器上停止</source>
        <translation>Emergency stop %1 not confirmed either: stop the machine at the machine</translation>
    </message>
    <message>
        <source>停止后 %1 秒电机%2仍在运动</source>
        <translation>Motor %2 still moving %1 s after the stop</translation>
    </message>
    <message>
        <source>写入电机%1的目标 %2/%3</source>
        <translation>Write motor %1&apos;s target %2/%3</translation>
    </message>
    <message>
        <source>写入电机%1的距离 %2/%3</source>
        <translation>Write motor %1&apos;s distance %2/%3</translation>
    </message>
    <message>
        <source>写入电机%1的方向 %2</source>
        <translation>Write motor %1&apos;s direction %2</translation>
    </message>
    <message>
        <source>%1° 之后回到 0°（单次运行 %2）</source>
        <translation>back to 0° after %1° (single run %2)</translation>
    </message>
    <message>
        <source>到 %1°（单次运行 %2）</source>
        <translation>to %1° (single run %2)</translation>
    </message>
    <message>
        <source>%1（%2 秒）</source>
        <translation>%1 (%2 s)</translation>
    </message>
    <message>
        <source>%1°：到 %2，回 %3</source>
        <translation>%1°: to %2, back %3</translation>
    </message>
    <message>
        <source>%1 为 %2：既不是 0 相对也不是 1 绝对</source>
        <translation>%1 holds %2: neither 0 relative nor 1 absolute</translation>
    </message>
    <message>
        <source>每次运动：写入 %1/%2，单次运行 %3，读回坐标和状态 %4，直到电机停下且坐标在目标 ±%5 之内；超时为按手动速度 %6 算出的运动时间的 3 倍加 3 秒</source>
        <translation>Each move: write %1/%2, single run %3, read the coordinate and state %4 back until the motor stands within ±%5 of the target; the time-out is 3 times the motion time the jog speed %6 gives, plus 3 s</translation>
    </message>
    <message>
        <source>%1 为 1：绝对定位，目标即角度</source>
        <translation>%1 holds 1: absolute, the target is the angle</translation>
    </message>
    <message>
        <source>%1 为 0：相对定位，按方向 %2 走角度的距离，再反向走回</source>
        <translation>%1 holds 0: relative, the angle&apos;s distance in the direction %2, then back the other way</translation>
    </message>
    <message>
        <source>正转 %1</source>
        <translation>Forward %1</translation>
    </message>
    <message>
        <source>反转 %1</source>
        <translation>Reverse %1</translation>
    </message>
    <message>
        <source>%1：已确认</source>
        <translation>%1: confirmed</translation>
    </message>
    <message>
        <source>%1 %2 秒：坐标 %3 → %4</source>
        <translation>%1 %2 s: coordinate %3 → %4</translation>
    </message>
    <message>
        <source>正转</source>
        <translation>forward</translation>
    </message>
    <message>
        <source>反转</source>
        <translation>reverse</translation>
    </message>
    <message>
        <source>正转后坐标没有增大（%1 → %2）</source>
        <translation>The coordinate did not grow going forward (%1 → %2)</translation>
    </message>
    <message>
        <source>反转后坐标没有减小（%1 → %2）</source>
        <translation>The coordinate did not fall going in reverse (%1 → %2)</translation>
    </message>
    <message>
        <source>读取运行次数、总步数和循环次数</source>
        <translation>Read the run count, the total steps and the loops</translation>
    </message>
    <message>
        <source>总步数 %1，循环次数 40050 为 %2，运行次数 %3</source>
        <translation>Total steps %1, loops 40050 %2, run count %3</translation>
    </message>
    <message>
        <source>工程在 %1 次后自己停止（40050）：只看 %1 次，不改 40050</source>
        <translation>The project stops by itself after %1 runs (40050): %1 runs watched, 40050 left as it is</translation>
    </message>
    <message>
        <source>开始时工程已在运行（第%1步）</source>
        <translation>The project was running at the start (step %1)</translation>
    </message>
    <message>
        <source>工程没有步（40026 为 0），无法运行</source>
        <translation>The project has no steps (40026 is 0): it cannot run</translation>
    </message>
    <message>
        <source>工程启动 %1</source>
        <translation>Project start %1</translation>
    </message>
    <message>
        <source>工程启动 %1：已确认；要看 %2 次运行，每次最多 %3 秒</source>
        <translation>Project start %1: confirmed; %2 runs to watch, at most %3 s each</translation>
    </message>
    <message>
        <source>读取运行次数、电机1坐标和运行步</source>
        <translation>Read the run count, motor 1&apos;s coordinate and the running step</translation>
    </message>
    <message>
        <source>读取电机2坐标</source>
        <translation>Read motor 2&apos;s coordinate</translation>
    </message>
    <message>
        <source>运行次数 %1 → %2，看到的步：%3，用时 %4 秒</source>
        <translation>Run count %1 → %2, steps seen: %3, in %4 s</translation>
    </message>
    <message>
        <source>运行次数前进了，但没有看到步前进（只看到第%1步）</source>
        <translation>The run count advanced but no step change was seen (only step %1)</translation>
    </message>
    <message>
        <source>工程已自己停止</source>
        <translation>The project stopped by itself</translation>
    </message>
    <message>
        <source>工程停止了：运行次数只前进了 %1 次（要 %2 次）</source>
        <translation>The project stopped: the run count advanced by %1 only (%2 asked)</translation>
    </message>
    <message>
        <source>%1 秒内运行次数只前进了 %2 次（要 %3 次）</source>
        <translation>In %1 s the run count advanced by %2 only (%3 asked)</translation>
    </message>
    <message>
        <source>读取没有应答，工程运行的时间已过</source>
        <translation>Reads got no reply and the project&apos;s time is over</translation>
    </message>
    <message>
        <source>工程停止 %1</source>
        <translation>Project stop %1</translation>
    </message>
    <message>
        <source>工程停止 %1 已确认</source>
        <translation>Project stop %1 confirmed</translation>
    </message>
    <message>
        <source>读取运行步 40042</source>
        <translation>Read the running step 40042</translation>
    </message>
    <message>
        <source>工程已停止（40042 读回 0）</source>
        <translation>The project stands (40042 reads 0)</translation>
    </message>
    <message>
        <source>停止后工程仍在运行（第%1步）</source>
        <translation>The project still runs after the stop (step %1)</translation>
    </message>
    <message>
        <source>工程停止 %1 没有得到应答</source>
        <translation>Project stop %1 got no reply</translation>
    </message>
    <message>
        <source>停止 %1</source>
        <translation>Stop %1</translation>
    </message>
    <message>
        <source>恢复 %1</source>
        <translation>Put back %1</translation>
    </message>
    <message>
        <source>写入没有应答</source>
        <translation>the write got no reply</translation>
    </message>
    <message>
        <source>写入被拒绝（%1）</source>
        <translation>the write was refused (%1)</translation>
    </message>
    <message>
        <source>读回的值与原值不同</source>
        <translation>the value read back differs from the one found</translation>
    </message>
    <message>
        <source>读回没有应答</source>
        <translation>the read-back got no reply</translation>
    </message>
</context>
<context>
    <name>k9t::care::CommissionCli</name>
    <message>
        <source>没有发送任何命令。</source>
        <translation>Nothing was sent.</translation>
    </message>
    <message>
        <source>用法：k9t-tool commission --port P --id N [--baud B] [--reference 备份文件]
      [--cycles N] [--skip 步骤]... [--yes] --report 报告.html|报告.pdf
调试验收：按顺序检查线路、控制器与参数（与参考备份比较）、两个电机的回零、
十二个角度、正反转和停止、运行工程 N 次（默认 3 次，1 到 %1）、读取工程步，
并写出报告。步骤：%2；--skip 可以给出多次，或以逗号分隔。
回零、角度、正反转和工程会让机器运动：在终端上程序先问一次，脚本中须加 --yes。
Ctrl+C 或 SIGTERM 先写停止 00004、00027、00023，再写出已完成部分的报告。
运行结束时改写过的寄存器（40010/40011、40088/40089 及方向）写回原值；
不写参数保存 00001。全部通过退出码为 0，有步骤未通过为 1，用法错误为 2。
</source>
        <translation>usage: k9t-tool commission --port P --id N [--baud B] [--reference BACKUP]
      [--cycles N] [--skip STEP]... [--yes] --report REPORT.html|REPORT.pdf
Commissioning: checks in turn the line, the controller and its parameters (against
the reference backup), homing of both motors, the twelve angles, forward, reverse
and stop, the project run N times (default 3, 1 to %1), reads the project,
and writes the report. Steps: %2; --skip may be given more than once, or with commas.
Homing, angles, jogs and the project move the machine: on a terminal the tool
asks once; a script needs --yes.
Ctrl+C or SIGTERM writes the stops 00004, 00027, 00023 first, then the report of
what was done. At the end the registers the run overwrote (40010/40011,
40088/40089 and the directions) are put back; the save coil 00001 is never written.
Exit status 0 every step passed, 1 a step failed, 2 a usage error.
</translation>
    </message>
    <message>
        <source>--lang 取 zh 或 en</source>
        <translation>--lang takes zh or en</translation>
    </message>
    <message>
        <source>--%1 只能给出一次</source>
        <translation>--%1 may be given only once</translation>
    </message>
    <message>
        <source>commission 不接受“%1”</source>
        <translation>commission does not take “%1”</translation>
    </message>
    <message>
        <source>缺少 --port</source>
        <translation>--port is needed</translation>
    </message>
    <message>
        <source>--port 为空：请给出端口号或串口设备</source>
        <translation>--port is empty: give a port number or a serial device</translation>
    </message>
    <message>
        <source>缺少 --id</source>
        <translation>--id is needed</translation>
    </message>
    <message>
        <source>--id 必须是 1 到 247 之间的设备ID号</source>
        <translation>--id must be a device ID from 1 to 247</translation>
    </message>
    <message>
        <source>--baud 必须是以下之一：%1</source>
        <translation>--baud must be one of %1</translation>
    </message>
    <message>
        <source>--cycles 取 1 到 %1 之间的整数，“%2”不行</source>
        <translation>--cycles takes a whole number from 1 to %1, not “%2”</translation>
    </message>
    <message>
        <source>--skip：没有“%1”这个步骤；步骤有 %2</source>
        <translation>--skip: there is no step “%1”; the steps are %2</translation>
    </message>
    <message>
        <source>缺少 --report</source>
        <translation>--report is missing</translation>
    </message>
    <message>
        <source>--report 的文件名应以 .html 或 .pdf 结尾</source>
        <translation>--report&apos;s file name must end in .html or .pdf</translation>
    </message>
    <message>
        <source>参考备份不能用：%1</source>
        <translation>The reference backup cannot be used: %1</translation>
    </message>
    <message>
        <source>机器将要运动：在脚本中请加 --yes 表示同意，或用 --skip 跳过会运动的步骤</source>
        <translation>The machine is about to move: in a script add --yes to agree, or --skip the steps that move</translation>
    </message>
    <message>
        <source>没有得到同意</source>
        <translation>No go ahead given</translation>
    </message>
    <message>
        <source>%1……</source>
        <translation>%1…</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>正在停止机器（00004、00027、00023）……再按一次 Ctrl+C 则不再等待应答</source>
        <translation>Stopping the machine (00004, 00027, 00023)… Ctrl+C once more stops waiting for the replies</translation>
    </message>
    <message>
        <source>不再等待：没有得到应答的停止命令请在机器上确认</source>
        <translation>No longer waiting: check at the machine that the unanswered stops took effect</translation>
    </message>
    <message>
        <source>运行被再次中断，没有等到全部应答</source>
        <translation>The run was interrupted again before every reply came</translation>
    </message>
    <message>
        <source>没有恢复 %1：%2</source>
        <translation>Not put back %1: %2</translation>
    </message>
    <message>
        <source>报告已写入 %1</source>
        <translation>Report written to %1</translation>
    </message>
    <message numerus="yes">
        <source>机器将要运动：电机回零、转到十二个角度、正转和反转，工程运行 %n 次。
确认机器周围安全后输入 yes 继续：</source>
        <translation>
            <numerusform>The machine is about to move: the motors home, turn to the twelve angles, run forward and in reverse, and the project runs once.
Once the machine is safe to move, type yes to go on: </numerusform>
            <numerusform>The machine is about to move: the motors home, turn to the twelve angles, run forward and in reverse, and the project runs %n times.
Once the machine is safe to move, type yes to go on: </numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::care::CommissionLine</name>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
</context>
<context>
    <name>k9t::care::CommissionReport</name>
    <message>
        <source>没有运行工程：没有曲线</source>
        <translation>The project did not run: no curve</translation>
    </message>
    <message>
        <source>时间（秒），自工程启动</source>
        <translation>time (s) since the project&apos;s start</translation>
    </message>
    <message>
        <source>电机%1坐标（度）</source>
        <translation>motor %1 coordinate (degrees)</translation>
    </message>
    <message>
        <source>调试验收报告</source>
        <translation>Commissioning report</translation>
    </message>
    <message>
        <source>运行尚未结束：本文件会在运行结束时换成完整的报告。</source>
        <translation>The run is still under way: this file is replaced by the whole report when it ends.</translation>
    </message>
    <message>
        <source>运行被中止</source>
        <translation>The run was stopped</translation>
    </message>
    <message>
        <source>通信中断：%1</source>
        <translation>Communication lost: %1</translation>
    </message>
    <message>
        <source>全部通过</source>
        <translation>All passed</translation>
    </message>
    <message>
        <source>有步骤未通过</source>
        <translation>A step failed</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>工具版本</source>
        <translation>Tool version</translation>
    </message>
    <message>
        <source>线路</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>%1，%2 波特，设备ID %3</source>
        <translation>%1, %2 baud, device ID %3</translation>
    </message>
    <message>
        <source>控制器</source>
        <translation>controller</translation>
    </message>
    <message>
        <source>没有读取</source>
        <translation>not read</translation>
    </message>
    <message>
        <source>40017 设备ID %1，40074/40075 波特率 %2</source>
        <translation>40017 device ID %1, 40074/40075 baud rate %2</translation>
    </message>
    <message>
        <source>参考备份</source>
        <translation>Reference backup</translation>
    </message>
    <message>
        <source>没有</source>
        <translation>none</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>用时</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>运行 %1 秒；各步骤的传输时间合计 %2 秒，测得的运动时间合计 %3 秒</source>
        <translation>Run %1 s; the steps&apos; wire time %2 s in all, their measured motion time %3 s in all</translation>
    </message>
    <message>
        <source>步骤</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>用时（秒）</source>
        <translation>Time (s)</translation>
    </message>
    <message>
        <source>传输 / 运动（秒）</source>
        <translation>Wire / motion (s)</translation>
    </message>
    <message>
        <source>各步骤的证据</source>
        <translation>Each step&apos;s evidence</translation>
    </message>
    <message>
        <source>中止时的停止命令</source>
        <translation>The stops written at the stop of the run</translation>
    </message>
    <message>
        <source>恢复的寄存器</source>
        <translation>Registers put back</translation>
    </message>
    <message>
        <source>运行没有改写寄存器。</source>
        <translation>The run overwrote no register.</translation>
    </message>
    <message>
        <source>%1 恢复为 %2，已读回</source>
        <translation>%1 put back to %2, read back</translation>
    </message>
    <message>
        <source>%1 没有恢复为 %2：%3</source>
        <translation>%1 not put back to %2: %3</translation>
    </message>
    <message>
        <source>运行不写参数保存 00001：控制器断电后恢复其已保存的参数。</source>
        <translation>The run never writes the save coil 00001: after a power cycle the controller has its saved parameters.</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>没有读取参数。</source>
        <translation>The parameters were not read.</translation>
    </message>
    <message>
        <source>寄存器</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>参考</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>工程步</source>
        <translation>Project steps</translation>
    </message>
    <message>
        <source>没有读取工程。</source>
        <translation>The project was not read.</translation>
    </message>
    <message>
        <source>工程号 %1，总步数 %2，循环次数 %3</source>
        <translation>Project %1, total steps %2, loops %3</translation>
    </message>
    <message>
        <source>字段</source>
        <translation>Field</translation>
    </message>
    <message>
        <source>第%1步</source>
        <translation>step %1</translation>
    </message>
    <message>
        <source>工程运行曲线</source>
        <translation>The project&apos;s run</translation>
    </message>
    <message>
        <source>没有运行工程：没有曲线。</source>
        <translation>The project did not run: no curve.</translation>
    </message>
    <message>
        <source>线路测试没有进行。</source>
        <translation>No line test was run.</translation>
    </message>
    <message>
        <source>签名</source>
        <translation>Signatures</translation>
    </message>
    <message>
        <source>角色</source>
        <translation>Role</translation>
    </message>
    <message>
        <source>姓名与签名</source>
        <translation>Name and signature</translation>
    </message>
    <message>
        <source>调试工程师</source>
        <translation>Commissioning engineer</translation>
    </message>
    <message>
        <source>验收人</source>
        <translation>Accepted by</translation>
    </message>
    <message>
        <source>报告文件应以 .html 或 .pdf 结尾：%1</source>
        <translation>A report&apos;s file name must end in .html or .pdf: %1</translation>
    </message>
</context>
<context>
    <name>k9t::care::CommissionWindow</name>
    <message>
        <source>调试验收</source>
        <translation>Commissioning</translation>
    </message>
    <message>
        <source>参考备份（.json），可以不填</source>
        <translation>Reference backup (.json), may stay empty</translation>
    </message>
    <message>
        <source>浏览…</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>保存报告</source>
        <translation>Save the report</translation>
    </message>
    <message>
        <source>HTML 报告 (*.html);;PDF 报告 (*.pdf)</source>
        <translation>HTML report (*.html);;PDF report (*.pdf)</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>设备ID号</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>通信波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>参考备份</source>
        <translation>Reference backup</translation>
    </message>
    <message>
        <source>工程运行次数</source>
        <translation>Project runs</translation>
    </message>
    <message>
        <source>报告</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>这一步会让机器运动</source>
        <translation>This step moves the machine</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>stop</translation>
    </message>
    <message>
        <source>停止机器（00004、00027、00023），然后写出已完成部分的报告（Esc 同）</source>
        <translation>Stops the machine (00004, 00027, 00023), then writes the report of what was done (so does Esc)</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>步骤</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>检查线路、控制器和参数，让两个电机回零、转到十二个角度、正反转，运行工程，读取工程步，并写出验收报告。</source>
        <translation>Checks the line, the controller and its parameters, homes both motors, turns them to the twelve angles, runs them forward and in reverse, runs the project, reads the project, and writes the acceptance report.</translation>
    </message>
    <message>
        <source>参考备份不能用：%1</source>
        <translation>The reference backup cannot be used: %1</translation>
    </message>
    <message>
        <source>报告的文件名应以 .html 或 .pdf 结尾</source>
        <translation>The report&apos;s file name must end in .html or .pdf</translation>
    </message>
    <message>
        <source>请至少勾选一个步骤</source>
        <translation>Tick at least one step</translation>
    </message>
    <message>
        <source>没有开始：机器没有运动</source>
        <translation>Not started: the machine did not move</translation>
    </message>
    <message>
        <source>进行中…</source>
        <translation>running…</translation>
    </message>
    <message>
        <source>%1……</source>
        <translation>%1…</translation>
    </message>
    <message>
        <source>正在运行…</source>
        <translation>Running…</translation>
    </message>
    <message>
        <source>运行已停止</source>
        <translation>The run was stopped</translation>
    </message>
    <message>
        <source>通信中断</source>
        <translation>Line lost</translation>
    </message>
    <message>
        <source>全部通过</source>
        <translation>All passed</translation>
    </message>
    <message>
        <source>有步骤未通过</source>
        <translation>A step failed</translation>
    </message>
    <message>
        <source>%1；报告已写入“%2”</source>
        <translation>%1; report written to “%2”</translation>
    </message>
    <message>
        <source>调试验收…</source>
        <translation>Commissioning…</translation>
    </message>
    <message numerus="yes">
        <source>机器将要运动：电机回零、转到十二个角度、正转和反转，工程运行 %n 次。
请确认机器周围安全。随时可以点击“停止”或按 Esc 停止机器。
继续吗？</source>
        <translation>
            <numerusform>The machine is about to move: the motors home, turn to the twelve angles, run forward and in reverse, and the project runs once.
Make sure the machine is safe to move. “Stop” or Esc stops it at any time.
Go on?</numerusform>
            <numerusform>The machine is about to move: the motors home, turn to the twelve angles, run forward and in reverse, and the project runs %n times.
Make sure the machine is safe to move. “Stop” or Esc stops it at any time.
Go on?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::care::CompareWindow</name>
    <message>
        <source>比较参数</source>
        <translation>Compare parameters</translation>
    </message>
    <message>
        <source>与控制器比较</source>
        <translation>Compare with the controller</translation>
    </message>
    <message>
        <source>与另一个文件比较</source>
        <translation>With another file</translation>
    </message>
    <message>
        <source>比较</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>备份文件</source>
        <translation>Backup file</translation>
    </message>
    <message>
        <source>另一个文件</source>
        <translation>Other file</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>完全相同</source>
        <translation>Identical</translation>
    </message>
    <message>
        <source>无法比较：%1</source>
        <translation>Cannot compare: %1</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>控制器</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>正在读取控制器…</source>
        <translation>Reading the controller…</translation>
    </message>
    <message numerus="yes">
        <source>有 %n 项不同</source>
        <translation>
            <numerusform>%n item differs</numerusform>
            <numerusform>%n items differ</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::care::ComparisonTable</name>
    <message>
        <source>步</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>寄存器</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message numerus="yes">
        <source>全部相同（共 %n 项）</source>
        <translation>
            <numerusform>All identical (%n item)</numerusform>
            <numerusform>All identical (%n items)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>共 %n 项，其中 %1 项不同（已标出）</source>
        <translation>
            <numerusform>%n item, %1 of them different (highlighted)</numerusform>
            <numerusform>%n items, %1 of them different (highlighted)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::care::Jobs</name>
    <message>
        <source>%1；%2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>%1 到 %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>控制器没有应答（%1）</source>
        <translation>The controller did not reply (%1)</translation>
    </message>
    <message>
        <source>数值无法发送（%1）</source>
        <translation>The values cannot be sent (%1)</translation>
    </message>
    <message>
        <source>控制器一直忙，没有执行（%1）</source>
        <translation>The controller stayed busy and did not carry it out (%1)</translation>
    </message>
    <message>
        <source>控制器拒绝了请求（%1：%2）</source>
        <translation>The controller refused the request (%1: %2)</translation>
    </message>
    <message>
        <source>通信中断：%1</source>
        <translation>Communication lost: %1</translation>
    </message>
    <message>
        <source>翻到第%1步，写入 40040</source>
        <translation>paging to step %1, writing 40040</translation>
    </message>
    <message>
        <source>读取 40040</source>
        <translation>reading 40040</translation>
    </message>
    <message>
        <source>控制器没有翻到第%1步（40040 读回 %2）</source>
        <translation>The controller did not page to step %1 (40040 read back %2)</translation>
    </message>
    <message>
        <source>恢复当前步，写入 40040</source>
        <translation>putting the current step back, writing 40040</translation>
    </message>
    <message>
        <source>读取 %1</source>
        <translation>reading %1</translation>
    </message>
    <message>
        <source>读取当前步 40040</source>
        <translation>reading the current step 40040</translation>
    </message>
    <message>
        <source>控制器的工程总步数（40026）为 %1，超过最大值 %2</source>
        <translation>The controller&apos;s total project steps (40026) are %1, above the maximum (%2)</translation>
    </message>
    <message>
        <source>读取第%1步 %2</source>
        <translation>reading step %1 %2</translation>
    </message>
    <message>
        <source>第%1步超出了控制器的工程总步数 %2：请同时勾选 40026 工程总步数</source>
        <translation>Step %1 is beyond the controller&apos;s total project steps %2: tick 40026 (total project steps) as well</translation>
    </message>
    <message>
        <source>写入%2</source>
        <translation>writing %2</translation>
    </message>
    <message>
        <source>写入第%1步 %2</source>
        <translation>writing step %1 %2</translation>
    </message>
    <message>
        <source>读回%2</source>
        <translation>reading back %2</translation>
    </message>
    <message>
        <source>读回第%1步 %2</source>
        <translation>reading back step %1 %2</translation>
    </message>
    <message>
        <source>写入 %1，读回 %2</source>
        <translation>wrote %1, read back %2</translation>
    </message>
    <message>
        <source>写入后控制器没有应答：新的设置可能已经生效</source>
        <translation>No reply after the write: the new setting may be in effect already</translation>
    </message>
    <message>
        <source>参数保存00001</source>
        <translation>Save parameters 00001</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 分 %2 秒</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>正在询问 ID %1（%2 波特）</source>
        <translation>asking ID %1 (%2 baud)</translation>
    </message>
    <message numerus="yes">
        <source>已找到 %n 个控制器</source>
        <translation>
            <numerusform>%n controller found</numerusform>
            <numerusform>%n controllers found</numerusform>
        </translation>
    </message>
    <message>
        <source>%1；%2；还需约 %3</source>
        <translation>%1; %2; about %3 left</translation>
    </message>
    <message>
        <source>%1；%2；最多还需约 %3</source>
        <translation>%1; %2; up to %3 left</translation>
    </message>
</context>
<context>
    <name>k9t::care::LineTest</name>
    <message>
        <source>波特率列表中有空项：取以逗号分隔的波特率，每个都必须是以下之一：%1</source>
        <translation>the baud rate list has an empty item: it takes baud rates separated by commas, each one of: %1</translation>
    </message>
    <message>
        <source>波特率列表中的“%1”不是可用的波特率：每个都必须是以下之一：%2</source>
        <translation>“%1” in the baud rate list is not a rate the tool takes: each must be one of: %2</translation>
    </message>
    <message>
        <source>波特率列表中的 %1 给出了两次</source>
        <translation>%1 is given twice in the baud rate list</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>线路测试中断：%1</source>
        <translation>The line test stopped: %1</translation>
    </message>
    <message>
        <source>没有进行测试</source>
        <translation>Nothing was tested</translation>
    </message>
    <message>
        <source>线路有问题</source>
        <translation>The line has trouble</translation>
    </message>
    <message>
        <source>线路良好</source>
        <translation>The line is good</translation>
    </message>
    <message>
        <source>线路可用，但请注意下面的情况</source>
        <translation>The line works, but mind what follows</translation>
    </message>
    <message>
        <source>%1（测试已取消，只完成了一部分）</source>
        <translation>%1 (the test was cancelled: only part of it was done)</translation>
    </message>
    <message>
        <source>%1 波特</source>
        <translation>%1 baud</translation>
    </message>
    <message>
        <source>%1：%2 次读取都没有应答。控制器不用这个波特率（在其他波特率下有应答）。</source>
        <translation>%1: none of %2 reads got a reply. The controller does not use this rate (it replied at another).</translation>
    </message>
    <message>
        <source>%1：%2 次读取都没有应答。请检查设备ID号（%3）和波特率是否与控制器相同、控制器是否通电、A/B 两根线是否接反；不知道设备ID号或波特率时，用 工具 → 查找控制器…</source>
        <translation>%1: none of %2 reads got a reply. Check that the device ID (%3) and the baud rate are the controller&apos;s, that it has power and that the A and B wires are not swapped; when the ID or the rate is not known, use Tools → Find controller…</translation>
    </message>
    <message>
        <source>%1：%2 次读取中有 %3 次没有任何应答（丢失 %4%）。线路上丢了请求或应答：请检查接线和接地、屏蔽线、线路两端的 120 Ω 终端电阻、线长和附近的干扰源（变频器、电机电缆）；也可以降低波特率再试。</source>
        <translation>%1: %3 of %2 reads had no reply at all (%4% lost). The line loses requests or replies: check the wiring and the ground, the shield, the 120 Ω terminations at both ends of the line, its length and what disturbs it nearby (drives, motor cables); or try a lower baud rate.</translation>
    </message>
    <message>
        <source>%1：控制器拒绝读取 %2 到 %3（%4）。这个设备ID号可能是另一种设备。</source>
        <translation>%1: the device refused to read %2 to %3 (%4). This device ID may be another kind of device.</translation>
    </message>
    <message>
        <source>%1：适配器把发送的每个字节送回（回显）：两线 RS-485 转换器在发送时没有关闭接收。本工具会去除回显，其他主站软件却可能把回显当作应答；请换用能自动切换收发的转换器，或关闭它的回显（本地回显）开关。</source>
        <translation>%1: the adapter hands back every byte it sends (an echo): a two-wire RS-485 adapter that keeps receiving while it sends. This tool takes the echo off, but other master software may take it for the reply; use an adapter that switches between sending and receiving by itself, or turn off its echo (local echo) switch.</translation>
    </message>
    <message>
        <source>%1：控制器每次应答要 %2（中位，%3）。这对 Modbus 控制器偏慢：控制器忙、中间有网关或转换器延迟；通信可以进行，但每个命令都会慢一些。</source>
        <translation>%1: the controller takes %2 for each reply (median, %3). That is slow for a Modbus controller: it is busy, or a gateway or adapter between holds the bytes; the line works, but every command is a little slower.</translation>
    </message>
    <message>
        <source>已扣除传输时间</source>
        <translation>wire time taken off</translation>
    </message>
    <message>
        <source>未扣除传输时间</source>
        <translation>wire time not taken off</translation>
    </message>
    <message>
        <source>%1：应答时间很不均匀（中位 %2，99% 在 %3 之内，最长 %4）：USB 转换器的延迟计时器、电脑负载或中间的网关会造成这种情况。</source>
        <translation>%1: the replies&apos; times are very uneven (median %2, 99% within %3, the longest %4): a USB adapter&apos;s latency timer, a busy computer or a gateway between causes that.</translation>
    </message>
    <message>
        <source>USB 转换器 %1 的延迟计时器为 %2 ms：每个应答最多晚到 %2 ms。建议改为 1 ms：sudo sh -c &apos;echo 1 &gt; %3&apos;</source>
        <translation>The latency timer of USB adapter %1 is %2 ms: each reply may come up to %2 ms late. Set it to 1 ms: sudo sh -c &apos;echo 1 &gt; %3&apos;</translation>
    </message>
    <message>
        <source>虚拟控制器（程序内置），没有适配器</source>
        <translation>the built-in virtual controller: no adapter</translation>
    </message>
    <message>
        <source>网络线路，没有本机的 USB 适配器</source>
        <translation>a network line: no USB adapter of this computer</translation>
    </message>
    <message>
        <source>%1，%2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>（只在 Linux 上检查 USB 适配器）</source>
        <translation>(the USB adapter is looked at on Linux only)</translation>
    </message>
    <message>
        <source>不是 USB 适配器（设备 %1 不存在）</source>
        <translation>not a USB adapter (there is no device %1)</translation>
    </message>
    <message>
        <source>不是 USB 适配器（伪终端）</source>
        <translation>not a USB adapter (a pseudo-terminal)</translation>
    </message>
    <message>
        <source>不是 USB 适配器（本机串口 %1）</source>
        <translation>not a USB adapter (a port of this computer, %1)</translation>
    </message>
    <message>
        <source>USB 适配器（%1），没有延迟计时器</source>
        <translation>USB adapter (%1), without a latency timer</translation>
    </message>
    <message>
        <source>USB 适配器（%1），延迟计时器 %2 ms</source>
        <translation>USB adapter (%1), latency timer %2 ms</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>read</translation>
    </message>
    <message>
        <source>应答</source>
        <translation>Replied</translation>
    </message>
    <message>
        <source>迟到</source>
        <translation>Late</translation>
    </message>
    <message>
        <source>丢失</source>
        <translation>Lost</translation>
    </message>
    <message>
        <source>丢失率</source>
        <translation>Lost %</translation>
    </message>
    <message>
        <source>CRC 错误</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>长度错误</source>
        <translation>Length errors</translation>
    </message>
    <message>
        <source>中位</source>
        <translation>Median</translation>
    </message>
    <message>
        <source>99%</source>
        <translation>99%</translation>
    </message>
    <message>
        <source>最长</source>
        <translation>Longest</translation>
    </message>
    <message>
        <source>回显</source>
        <translation>Echo</translation>
    </message>
    <message>
        <source>有</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>无</source>
        <translation>no</translation>
    </message>
    <message>
        <source>&lt; %1</source>
        <translation>&lt; %1</translation>
    </message>
    <message>
        <source>≥ %1</source>
        <translation>≥ %1</translation>
    </message>
    <message>
        <source>%1 – %2</source>
        <translation>%1 – %2</translation>
    </message>
    <message>
        <source>线路测试：%1，设备ID %2，每种波特率 %3 次读取（从 %4 起 %5 到 %6 个寄存器），只读，不写入控制器</source>
        <translation>Line test: %1, device ID %2, reads at each baud rate: %3 (from %4, registers a read: %5 to %6), reading only, nothing written to the controller</translation>
    </message>
    <message>
        <source>适配器：%1</source>
        <translation>Adapter: %1</translation>
    </message>
    <message>
        <source>往返时间（%1 波特）：控制器的应答时间（中位）%2%3</source>
        <translation>Round trips (%1 baud): the controller&apos;s turnaround (median) %2%3</translation>
    </message>
    <message>
        <source>，已扣除传输时间（平均 %1）</source>
        <translation>, wire time taken off (%1 on average)</translation>
    </message>
    <message>
        <source>，这条线路上没有传输时间可扣除</source>
        <translation>, no wire time to take off on this line</translation>
    </message>
    <message>
        <source>结论：%1</source>
        <translation>Verdict: %1</translation>
    </message>
    <message>
        <source>  问题：%1</source>
        <translation>  Trouble: %1</translation>
    </message>
    <message>
        <source>  注意：%1</source>
        <translation>  Mind: %1</translation>
    </message>
    <message numerus="yes">
        <source>%1：%n 个应答在等待 %2 之后才到（最长 %3）。控制器应答太慢，或中间的网关、转换器延迟很大；本工具会等待并重发，但每个命令都会变慢。</source>
        <translation>
            <numerusform>%1: %n reply came after the %2 wait (the latest %3). The controller replies slowly, or a gateway or adapter between holds the bytes long; the tool waits and asks again, but every command is slower.</numerusform>
            <numerusform>%1: %n replies came after the %2 wait (the latest %3). The controller replies slowly, or a gateway or adapter between holds the bytes long; the tool waits and asks again, but every command is slower.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1：%n 个应答的 CRC 错误。字节在线路上被改变了：干扰、接地不良、缺少终端电阻或波特率有偏差；请检查接线，或降低波特率再试。</source>
        <translation>
            <numerusform>%1: %n reply had a bad CRC. Bytes are changed on the line: interference, a poor ground, missing terminations or a baud rate that is off; check the wiring, or try a lower baud rate.</numerusform>
            <numerusform>%1: %n replies had a bad CRC. Bytes are changed on the line: interference, a poor ground, missing terminations or a baud rate that is off; check the wiring, or try a lower baud rate.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1：%n 个应答不完整（长度不足）。字节在线路上丢失：干扰、转换器来不及处理，或者线路上另有主站同时在发送。</source>
        <translation>
            <numerusform>%1: %n reply was cut short. Bytes are lost on the line: interference, an adapter that cannot keep up, or another master sending on the line at the same time.</numerusform>
            <numerusform>%1: %n replies were cut short. Bytes are lost on the line: interference, an adapter that cannot keep up, or another master sending on the line at the same time.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1：线路上有 %n 个字节不属于任何应答。另一台主站或设备在同一线路上发送，或者有干扰；请确认线路上只有一台主站。</source>
        <translation>
            <numerusform>%1: %n byte on the line belonged to no reply. Another master or device sends on the same line, or there is interference; make sure the line has one master only.</numerusform>
            <numerusform>%1: %n bytes on the line belonged to no reply. Another master or device sends on the same line, or there is interference; make sure the line has one master only.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::care::LineTestWindow</name>
    <message>
        <source>线路测试</source>
        <translation>Line test</translation>
    </message>
    <message>
        <source>留空：只测试上面的波特率；或如 9600,19200</source>
        <translation>Empty: the baud rate above only; or e.g. 9600,19200</translation>
    </message>
    <message>
        <source>开始测试</source>
        <translation>Start test</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>设备ID号</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>通信波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>测试的波特率</source>
        <translation>Rates to test</translation>
    </message>
    <message>
        <source>每种波特率读取次数</source>
        <translation>Reads at each rate</translation>
    </message>
    <message>
        <source>定时读取控制器的寄存器，统计应答、丢失、错误和往返时间。只读取，不写入控制器。</source>
        <translation>Timed reads of the controller&apos;s registers: the replies, the losses, the errors and the round trips. It only reads: nothing is written to the controller.</translation>
    </message>
    <message>
        <source>读取次数必须在 1 到 %1 之间</source>
        <translation>The reads must be 1 to %1</translation>
    </message>
    <message>
        <source>正在以 %1 波特读取…</source>
        <translation>Reading at %1 baud…</translation>
    </message>
    <message>
        <source>正在读取控制器…</source>
        <translation>Reading the controller…</translation>
    </message>
    <message>
        <source>问题：%1</source>
        <translation>Trouble: %1</translation>
    </message>
    <message>
        <source>注意：%1</source>
        <translation>note: %1</translation>
    </message>
    <message>
        <source>适配器：%1</source>
        <translation>Adapter: %1</translation>
    </message>
    <message>
        <source>往返时间（%1 波特）：</source>
        <translation>Round trips (%1 baud):</translation>
    </message>
    <message>
        <source>测试已取消</source>
        <translation>Test cancelled</translation>
    </message>
    <message>
        <source>测试完成</source>
        <translation>Test done</translation>
    </message>
    <message>
        <source>线路测试…</source>
        <translation>Line test…</translation>
    </message>
</context>
<context>
    <name>k9t::care::ListenWindow</name>
    <message>
        <source>只监听</source>
        <translation>Listen only</translation>
    </message>
    <message>
        <source>留空：不写日志文件</source>
        <translation>Empty: no log file</translation>
    </message>
    <message>
        <source>开始监听</source>
        <translation>Start listening</translation>
    </message>
    <message>
        <source>停止监听</source>
        <translation>Stop listening</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>通信波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>日志文件</source>
        <translation>Log file</translation>
    </message>
    <message>
        <source>监听线路上另一台主站（仪器电脑、PLC）与控制器的通信。只接收，不发送任何字节，DTR 和 RTS 保持关闭；监听时各界面都不发送命令。</source>
        <translation>Listens to another master (an instrument PC, a PLC) talking to the controller on the line. It only receives and sends no byte, DTR and RTS held off; while it listens no screen sends a command.</translation>
    </message>
    <message>
        <source>串口正被其他界面使用：请回到主界面再试</source>
        <translation>Another screen is using the serial port: go back to the main screen and try again</translation>
    </message>
    <message>
        <source>只监听：不发送</source>
        <translation>Listen only: nothing is sent</translation>
    </message>
    <message>
        <source>已停止监听</source>
        <translation>Listening stopped</translation>
    </message>
    <message>
        <source>只监听…</source>
        <translation>Listen only…</translation>
    </message>
</context>
<context>
    <name>k9t::care::Listening</name>
    <message>
        <source>日志文件“%1”不是普通文件</source>
        <translation>The log file “%1” is not a regular file</translation>
    </message>
    <message>
        <source>无法写入日志文件“%1”：%2</source>
        <translation>Cannot write the log file “%1”: %2</translation>
    </message>
    <message>
        <source>开始监听 %1（%2 波特）：只接收，不发送</source>
        <translation>Listening on %1 (%2 baud): receiving only, sending nothing</translation>
    </message>
    <message>
        <source>停止监听：%1</source>
        <translation>Stopped listening: %1</translation>
    </message>
    <message>
        <source>帧 %1，请求 %2，应答 %3，CRC 错误 %4，缺少应答 %5，不成帧的字节 %6</source>
        <translation>frames %1, requests %2, replies %3, CRC errors %4, replies missing %5, bytes of no frame %6</translation>
    </message>
    <message>
        <source>（%1 ms 后）</source>
        <translation>(after %1 ms)</translation>
    </message>
    <message>
        <source>  与请求不符</source>
        <translation>  does not fit its request</translation>
    </message>
    <message>
        <source>没有应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>（广播，不应答）</source>
        <translation>(broadcast: no reply is owed)</translation>
    </message>
    <message>
        <source>（之前没有听到请求）</source>
        <translation>(no request heard before it)</translation>
    </message>
    <message>
        <source>日志文件“%1”写入失败，已停止记录（监听继续）：%2</source>
        <translation>Writing the log file “%1” failed; logging stopped (listening goes on): %2</translation>
    </message>
    <message>
        <source>线路断开，停止监听：%1</source>
        <translation>The line is gone; listening stopped: %1</translation>
    </message>
    <message numerus="yes">
        <source>CRC 错误的帧（%n 个字节）</source>
        <translation>
            <numerusform>a frame with a bad CRC (%n byte)</numerusform>
            <numerusform>a frame with a bad CRC (%n bytes)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>不成帧的 %n 个字节（帧不完整或干扰）</source>
        <translation>
            <numerusform>%n byte of no frame (a frame cut short, or noise)</numerusform>
            <numerusform>%n bytes of no frame (a frame cut short, or noise)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::care::Parameters</name>
    <message>
        <source>第%1步 %2</source>
        <translation>Step %1 %2</translation>
    </message>
    <message>
        <source>“registers”不是数组</source>
        <translation>“registers” is not an array</translation>
    </message>
    <message>
        <source>第%1步的“registers”不是数组</source>
        <translation>“registers” of step %1 is not an array</translation>
    </message>
    <message>
        <source>第%2个寄存器没有有效的“number”</source>
        <translation>Register entry %2 has no valid “number”</translation>
    </message>
    <message>
        <source>第%1步的第%2个寄存器没有有效的“number”</source>
        <translation>Register entry %2 of step %1 has no valid “number”</translation>
    </message>
    <message>
        <source>寄存器 %2 不是可备份的参数</source>
        <translation>Register %2 is not a parameter that is backed up</translation>
    </message>
    <message>
        <source>第%1步的寄存器 %2 不是工程步的参数</source>
        <translation>Register %2 of step %1 is not a field of a project step</translation>
    </message>
    <message>
        <source>寄存器 %2 出现了两次</source>
        <translation>Register %2 appears twice</translation>
    </message>
    <message>
        <source>第%1步的寄存器 %2 出现了两次</source>
        <translation>Register %2 of step %1 appears twice</translation>
    </message>
    <message>
        <source>寄存器 %2 %3 的值 %4 超出范围：必须是 %5 到 %6 之间的整数</source>
        <translation>The value %4 of register %2 %3 is out of range: it must be a whole number from %5 to %6</translation>
    </message>
    <message>
        <source>第%1步的寄存器 %2 %3 的值 %4 超出范围：必须是 %5 到 %6 之间的整数</source>
        <translation>The value %4 of register %2 %3 of step %1 is out of range: it must be a whole number from %5 to %6</translation>
    </message>
    <message>
        <source>文件的最外层</source>
        <translation>the file&apos;s top level</translation>
    </message>
    <message>
        <source>第%1项</source>
        <translation>item %1</translation>
    </message>
    <message>
        <source>%1第%2项</source>
        <translation>%1 item %2</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>%1的“%2”</source>
        <translation>%1, “%2”</translation>
    </message>
    <message>
        <source>键“%1”在%2出现了两次：同一个对象中每个键只能出现一次</source>
        <translation>The key “%1” appears twice in %2: a key may appear only once in an object</translation>
    </message>
    <message>
        <source>文件不是有效的 JSON（第 %1 个字节处：%2）</source>
        <translation>The file is not valid JSON (at byte %1: %2)</translation>
    </message>
    <message>
        <source>文件内容不是 JSON 对象</source>
        <translation>The file does not hold a JSON object</translation>
    </message>
    <message>
        <source>文件不是本程序的参数备份（“format”应为“%1”）</source>
        <translation>The file is not a parameter backup of this tool (“format” should be “%1”)</translation>
    </message>
    <message>
        <source>文件格式版本 %1 不受支持：本程序只读取版本 %2</source>
        <translation>File format version %1 is not supported: this tool reads version %2 only</translation>
    </message>
    <message>
        <source>“steps”不是数组</source>
        <translation>“steps” is not an array</translation>
    </message>
    <message>
        <source>工程步的“step”必须是 1 到 %1 之间的整数</source>
        <translation>A project step&apos;s “step” must be a whole number between 1 and %1</translation>
    </message>
    <message>
        <source>第%1步出现了两次</source>
        <translation>Step %1 appears twice</translation>
    </message>
    <message>
        <source>第%1步超出了文件中的工程总步数 %2</source>
        <translation>Step %1 is beyond the file&apos;s total project steps %2</translation>
    </message>
    <message>
        <source>文件“%1”：%2</source>
        <translation>File “%1”: %2</translation>
    </message>
    <message>
        <source>低 %1，高 %2</source>
        <translation>low %1, high %2</translation>
    </message>
    <message>
        <source>？（%1）</source>
        <translation>? (%1)</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>文件格式版本（缺失）不受支持：本程序只读取版本 %1</source>
        <translation>The file format version (missing) is not supported: this tool reads version %1 only</translation>
    </message>
    <message>
        <source>文件格式版本 %1 不是数字：应写作 %2（不加引号）</source>
        <translation>The file format version %1 is not a number: it must read %2 (without quotes)</translation>
    </message>
    <message>
        <source>文件中没有任何寄存器（“registers”是空的）</source>
        <translation>The file holds no register (“registers” is empty)</translation>
    </message>
    <message>
        <source>第%1步没有任何寄存器（“registers”是空的）</source>
        <translation>Step %1 holds no register (“registers” is empty)</translation>
    </message>
</context>
<context>
    <name>k9t::care::Program</name>
    <message>
        <source>0 到 %1</source>
        <translation>0 to %1</translation>
    </message>
    <message>
        <source>工程号（40025）为 %1：工程号必须为1</source>
        <translation>the project number (40025) is %1: it must be 1</translation>
    </message>
    <message>
        <source>工程总步数（40026）不能为0：至少要有一步</source>
        <translation>the total steps (40026) cannot be 0: the project needs a step</translation>
    </message>
    <message>
        <source>当前步（40040）为 %1：必须在 1 到总步数 %2 之间</source>
        <translation>the current step (40040) is %1: it must be between 1 and the total steps (%2)</translation>
    </message>
    <message>
        <source>工程循环次数（40050）为 %1：必须在 0 到 32767 之间</source>
        <translation>the project loops (40050) are %1: they must lie from 0 to 32767</translation>
    </message>
    <message>
        <source>第%1步“%2”（%3）为 %4：必须在 %5 之间</source>
        <translation>step %1 “%2” (%3) is %4: it must lie from %5</translation>
    </message>
    <message>
        <source>第%1步的字段不全</source>
        <translation>step %1 lacks fields</translation>
    </message>
    <message>
        <source>第%1步 %2</source>
        <translation>step %1 %2</translation>
    </message>
    <message>
        <source>第%1步 %2 %3</source>
        <translation>step %1 %2 %3</translation>
    </message>
    <message>
        <source>%1的“registers”不是数组</source>
        <translation>“registers” of %1 is not an array</translation>
    </message>
    <message>
        <source>%1有一个寄存器没有有效的“number”</source>
        <translation>%1 has a register without a valid “number”</translation>
    </message>
    <message>
        <source>%1的寄存器 %2 不属于工程</source>
        <translation>register %2 of %1 is not part of the project</translation>
    </message>
    <message>
        <source>%1的寄存器 %2 出现了两次</source>
        <translation>register %2 of %1 appears twice</translation>
    </message>
    <message>
        <source>%1的寄存器 %2 的值不是 0 到 65535 之间的整数</source>
        <translation>the value of register %2 of %1 is not a whole number from 0 to 65535</translation>
    </message>
    <message>
        <source>%1缺少寄存器 %2</source>
        <translation>%1 lacks register %2</translation>
    </message>
    <message>
        <source>参数备份中没有第%1步：备份的工程不全</source>
        <translation>the parameter backup has no step %1: its project is incomplete</translation>
    </message>
    <message>
        <source>文件不是工程文件（“format”应为“%1”）</source>
        <translation>the file is not a project file (“format” should be “%1”)</translation>
    </message>
    <message>
        <source>工程头</source>
        <translation>the header</translation>
    </message>
    <message>
        <source>“steps”不是数组</source>
        <translation>“steps” is not an array</translation>
    </message>
    <message>
        <source>“steps”的第%1项应为第%1步</source>
        <translation>item %1 of “steps” should be step %1</translation>
    </message>
    <message>
        <source>第%1步</source>
        <translation>step %1</translation>
    </message>
    <message>
        <source>文件“%1”：%2</source>
        <translation>file “%1”: %2</translation>
    </message>
    <message>
        <source>步</source>
        <translation>step</translation>
    </message>
    <message>
        <source>CSV 文件是空的</source>
        <translation>the CSV file is empty</translation>
    </message>
    <message>
        <source>CSV 的标题行中“%1”出现了两次</source>
        <translation>“%1” appears twice in the CSV header row</translation>
    </message>
    <message>
        <source>CSV 的第一行不是标题行：没有一列以寄存器号开头（例如“40031 电机1速度”）</source>
        <translation>the first CSV row is not a header row: no column starts with a register number (such as “40031 motor 1 speed”)</translation>
    </message>
    <message>
        <source>CSV 第%1行：引号结束后应为分隔符或行尾</source>
        <translation>CSV line %1: after a closing quote a separator or the line&apos;s end must follow</translation>
    </message>
    <message>
        <source>CSV 第%1行开始的引号没有结束</source>
        <translation>CSV: the quote opened on line %1 is never closed</translation>
    </message>
    <message>
        <source>无法确定 CSV 的分隔符：标题行中逗号、分号或制表符都可作分隔符，请只用其中一种</source>
        <translation>The CSV&apos;s separator cannot be told: commas, semicolons or tabs all split its header row alike; use only one of them</translation>
    </message>
    <message>
        <source>分号</source>
        <translation>semicolons</translation>
    </message>
    <message>
        <source>制表符</source>
        <translation>tabs</translation>
    </message>
    <message>
        <source>逗号</source>
        <translation>commas</translation>
    </message>
    <message>
        <source>CSV 文件中只有标题行，没有步</source>
        <translation>The CSV file has a header row and no step</translation>
    </message>
    <message>
        <source>缺少这一格</source>
        <translation>is missing</translation>
    </message>
    <message>
        <source>是空的</source>
        <translation>is empty</translation>
    </message>
    <message>
        <source>含有逗号：是千位分隔还是小数点无法确定</source>
        <translation>holds a comma: a thousands separator or a decimal comma, which cannot be told</translation>
    </message>
    <message>
        <source>不是数字</source>
        <translation>is not a number</translation>
    </message>
    <message>
        <source>含有小数点，而本文件以逗号作小数点：含义无法确定</source>
        <translation>holds a decimal point in a file that writes decimals with a comma: its meaning cannot be told</translation>
    </message>
    <message>
        <source>标题行没有这一列</source>
        <translation>has no column in the header row</translation>
    </message>
    <message>
        <source>第%1行第%2列%3“%4”%5</source>
        <translation>line %1, column %2%3: “%4” %5</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>；……</source>
        <translation>; …</translation>
    </message>
    <message numerus="yes">
        <source>工程有 %n 步：总步数最大%1</source>
        <translation>
            <numerusform>the project has %n step: at most %1</numerusform>
            <numerusform>the project has %n steps: at most %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>文件有 %n 步：总步数最大%1</source>
        <translation>
            <numerusform>the file has %n step: at most %1</numerusform>
            <numerusform>the file has %n steps: at most %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>文件有 %n 步，工程总步数（40026）却为 %1</source>
        <translation>
            <numerusform>the file has %n step, but its total steps (40026) are %1</numerusform>
            <numerusform>the file has %n steps, but its total steps (40026) are %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>CSV 有 %n 步：总步数最大%1</source>
        <translation>
            <numerusform>the CSV has %n step: at most %1</numerusform>
            <numerusform>the CSV has %n steps: at most %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>CSV（以%1分隔）中有 %n 个单元格不能读作数值：%2%3</source>
        <translation>
            <numerusform>%n cell of the CSV (separated by %1) cannot be read as a value: %2%3</numerusform>
            <numerusform>%n cells of the CSV (separated by %1) cannot be read as values: %2%3</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::care::ProgramJobs</name>
    <message>
        <source>%1 到 %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>读取工程头 %1</source>
        <translation>reading the header %1</translation>
    </message>
    <message>
        <source>读取工程循环次数 40050</source>
        <translation>reading the project loops 40050</translation>
    </message>
    <message>
        <source>控制器的工程总步数（40026）为 %1，超过最大值 %2</source>
        <translation>The controller&apos;s total project steps (40026) are %1, above the maximum (%2)</translation>
    </message>
    <message>
        <source>读取第%1步 %2</source>
        <translation>reading step %1 %2</translation>
    </message>
    <message>
        <source>写入第%1步 %2</source>
        <translation>writing step %1 %2</translation>
    </message>
    <message>
        <source>写入 %1</source>
        <translation>writing %1</translation>
    </message>
    <message>
        <source>读回第%1步 %2</source>
        <translation>reading back step %1 %2</translation>
    </message>
    <message>
        <source>读回 %1</source>
        <translation>reading back %1</translation>
    </message>
    <message>
        <source>写入 %1，读回 %2</source>
        <translation>wrote %1, read back %2</translation>
    </message>
</context>
<context>
    <name>k9t::care::ProgramModel</name>
    <message>
        <source>“%1”（%2）：%3</source>
        <translation>“%1” (%2): %3</translation>
    </message>
    <message>
        <source>控制器没有这一步</source>
        <translation>the controller has no such step</translation>
    </message>
    <message>
        <source>控制器：%1</source>
        <translation>controller: %1</translation>
    </message>
    <message>
        <source>第%1步</source>
        <translation>Step %1</translation>
    </message>
    <message>
        <source>%1，寄存器 %2
范围：%3，超出范围的值不会写入控制器</source>
        <translation>%1, register %2
range: %3; a value outside it is not written to the controller</translation>
    </message>
    <message>
        <source>修改第%1步“%2”</source>
        <translation>change step %1 “%2”</translation>
    </message>
</context>
<context>
    <name>k9t::care::ProgramWindow</name>
    <message>
        <source>工程编辑器把整个工程放在一张表里：一行是一步，一列是工程参数界面的一个字段（距离以 0.01 为单位显示，如 12.34；32 位的寄存器对显示为一个值）。
不连接控制器也可以编辑：输入的规则和范围与工程参数界面相同，不能写入的格子显示为红色，鼠标停在格子上可以看到范围。工程号必须为1，总步数最大24，当前步必须在总步数之内。
可以插入、删除、上移、下移步，复制和粘贴整行或整块（制表符分隔的文本，可以直接粘贴电子表格中的一块），撤销（Ctrl+Z）和重做（Ctrl+Y）。
步循环 40037～40039 像工程参数界面和参数备份那样对待：随每一步经 40040 翻页读写，每一步保存一份。控制器若只保留一组步循环，请在每一步中填写相同的值。
“从控制器读取”逐步翻页读出整个工程，读完后恢复控制器的当前步。“与控制器比较”标出不同的格子。“写入控制器”只写入不同的步和寄存器，每次写入后读回校验；总步数增加时先写总步数，减少时最后写，40040 不会超过总步数。取消在两步之间生效：每一步要么全部写入，要么完全不写。写入完成后可以参数保存00001。</source>
        <translation>The project editor shows the whole project in one table: one row a step, one column a field of the project screen (distances in hundredths shown as 12.34; a 32-bit register pair as one value).
It edits without a controller: typing follows the project screen&apos;s rules and ranges, a cell that cannot be written is red, and its tooltip gives the range. The project number must be 1, the total steps at most 24, the current step within the total.
Steps can be inserted, deleted and moved up or down; rows or blocks copied and pasted (tab-separated text, so a block of a spreadsheet pastes in); changes undone (Ctrl+Z) and redone (Ctrl+Y).
The step loop 40037-40039 is treated as the project screen and the parameter backup treat it: paged with each step through 40040, one copy a step. A controller that keeps one step loop for the whole project shows the same values in every step: give every step the same values then.
“Read from controller” pages through the whole project and puts the controller&apos;s current step back. “Compare with controller” marks the cells that differ. “Write to controller” writes only the steps and registers that differ and reads each write back; a growing total is written first, a shrinking one last, and 40040 never stands above the total. A cancel takes effect between two steps: a step is written whole or not at all. At the end the Save parameters 00001 is offered.</translation>
    </message>
    <message>
        <source>工程编辑器</source>
        <translation>Project editor</translation>
    </message>
    <message>
        <source>总步数是表中的行数：插入或删除步来改变它</source>
        <translation>The total steps are the table&apos;s rows: insert or delete steps to change it</translation>
    </message>
    <message>
        <source>浏览…</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose a file</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>从控制器读取</source>
        <translation>Read from controller</translation>
    </message>
    <message>
        <source>与控制器比较</source>
        <translation>Compare with the controller</translation>
    </message>
    <message>
        <source>写入控制器</source>
        <translation>Write to controller</translation>
    </message>
    <message>
        <source>插入步</source>
        <translation>Insert step</translation>
    </message>
    <message>
        <source>删除步</source>
        <translation>Delete steps</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>工程文件</source>
        <translation>Project file</translation>
    </message>
    <message>
        <source>工程文件 (*.json);;所有文件 (*)</source>
        <translation>Project files (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>CSV 文件</source>
        <translation>CSV file</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>工程号40025</source>
        <translation>Project number 40025</translation>
    </message>
    <message>
        <source>工程总步数40026</source>
        <translation>Total steps 40026</translation>
    </message>
    <message>
        <source>当前步40040</source>
        <translation>Current step 40040</translation>
    </message>
    <message>
        <source>工程循环40050</source>
        <translation>Project loops 40050</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>设备ID号</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>通信波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>从控制器读取工程，或打开工程文件，或直接编辑。</source>
        <translation>Read the project from the controller, open a project file, or edit right here.</translation>
    </message>
    <message>
        <source>修改 %1</source>
        <translation>change %1</translation>
    </message>
    <message>
        <source>插入第%1步</source>
        <translation>insert step %1</translation>
    </message>
    <message>
        <source>已插入第%1步</source>
        <translation>Step %1 inserted</translation>
    </message>
    <message>
        <source>请先选择要删除的步</source>
        <translation>Select the steps to delete first</translation>
    </message>
    <message>
        <source>剪贴板中没有可粘贴的内容</source>
        <translation>The clipboard holds nothing to paste</translation>
    </message>
    <message>
        <source>没有打开：%1</source>
        <translation>Not opened: %1</translation>
    </message>
    <message>
        <source>打开 %1</source>
        <translation>open %1</translation>
    </message>
    <message>
        <source>请先填写工程文件</source>
        <translation>Fill in the project file first</translation>
    </message>
    <message>
        <source>没有保存：%1</source>
        <translation>Not saved: %1</translation>
    </message>
    <message>
        <source>没有导入：%1</source>
        <translation>Not imported: %1</translation>
    </message>
    <message>
        <source>导入 %1</source>
        <translation>import %1</translation>
    </message>
    <message>
        <source>请先填写 CSV 文件</source>
        <translation>Fill in the CSV file first</translation>
    </message>
    <message>
        <source>没有导出：%1</source>
        <translation>Not exported: %1</translation>
    </message>
    <message>
        <source>没有读完任何一步</source>
        <translation>no step was read whole</translation>
    </message>
    <message>
        <source>已读取第1到第%1步（共 %2 步）</source>
        <translation>steps 1 to %1 of %2 were read</translation>
    </message>
    <message>
        <source>已取消：%1；表格没有改变</source>
        <translation>Cancelled: %1; the table is as it was</translation>
    </message>
    <message>
        <source>读取中断：%1
%2；表格没有改变</source>
        <translation>Reading stopped: %1
%2; the table is as it was</translation>
    </message>
    <message>
        <source>表格与控制器完全相同</source>
        <translation>The table and the controller are the same</translation>
    </message>
    <message>
        <source>正在读取控制器…</source>
        <translation>Reading the controller…</translation>
    </message>
    <message>
        <source>已取消，没有写入任何寄存器</source>
        <translation>Cancelled, no register written</translation>
    </message>
    <message>
        <source>无法读取控制器，没有写入任何寄存器：%1</source>
        <translation>The controller could not be read, no register written: %1</translation>
    </message>
    <message>
        <source>控制器的工程与表格相同，无需写入</source>
        <translation>The controller holds the table&apos;s project: nothing to write</translation>
    </message>
    <message>
        <source>正在写入…</source>
        <translation>Writing…</translation>
    </message>
    <message>
        <source>正在读取控制器，然后写入不同的部分…</source>
        <translation>Reading the controller, then writing what differs…</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1，写完的步：%2</source>
        <translation>%1; steps written whole: %2</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>写入中断：%1
%2</source>
        <translation>Writing stopped: %1
%2</translation>
    </message>
    <message>
        <source>已取消（在两步之间）。%1</source>
        <translation>Cancelled (between two steps). %1</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>写入完成。要让控制器保存参数（参数保存00001）吗？</source>
        <translation>Written. Have the controller save its parameters (Save parameters 00001)?</translation>
    </message>
    <message>
        <source>%1
控制器已保存参数</source>
        <translation>%1
The controller has saved its parameters</translation>
    </message>
    <message>
        <source>%1
参数保存失败：%2</source>
        <translation>%1
Saving the parameters failed: %2</translation>
    </message>
    <message>
        <source>%1
正在保存…</source>
        <translation>%1
Saving…</translation>
    </message>
    <message>
        <source>工程编辑器…</source>
        <translation>Project editor…</translation>
    </message>
    <message>
        <source>表格中的修改还没有保存到文件，也没有写入控制器。仍要关闭吗？</source>
        <translation>The changes in the table are neither saved to a file nor written to the controller. Close all the same?</translation>
    </message>
    <message numerus="yes">
        <source>总步数最大%n：不能再插入步</source>
        <translation>
            <numerusform>At most %n step: no step can be inserted</numerusform>
            <numerusform>At most %n steps: no step can be inserted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>删除 %n 步</source>
        <translation>
            <numerusform>delete %n step</numerusform>
            <numerusform>delete %n steps</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已删除 %n 步</source>
        <translation>
            <numerusform>%n step deleted</numerusform>
            <numerusform>%n steps deleted</numerusform>
        </translation>
    </message>
    <message>
        <source>已复制 %1 %2</source>
        <translation>%1 of %2 copied</translation>
    </message>
    <message numerus="yes">
        <source>%n 行</source>
        <translation>
            <numerusform>%n row</numerusform>
            <numerusform>%n rows</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 列</source>
        <translation>
            <numerusform>%n column</numerusform>
            <numerusform>%n columns</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>粘贴后将有 %n 步，总步数最大%1：没有粘贴</source>
        <translation>
            <numerusform>Pasting would make %n step, at most %1 are allowed: nothing pasted</numerusform>
            <numerusform>Pasting would make %n steps, at most %1 are allowed: nothing pasted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>粘贴的内容有 %n 列，从这一列起只能放下 %1 列：没有粘贴</source>
        <translation>
            <numerusform>The text has %n column, from this column on only %1 fit: nothing pasted</numerusform>
            <numerusform>The text has %n columns, from this column on only %1 fit: nothing pasted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已粘贴 %n 行</source>
        <translation>
            <numerusform>%n row pasted</numerusform>
            <numerusform>%n rows pasted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已打开 %1：%n 步</source>
        <translation>
            <numerusform>Opened %1: %n step</numerusform>
            <numerusform>Opened %1: %n steps</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已打开 %1：%n 步；注意：%2</source>
        <translation>
            <numerusform>Opened %1: %n step; note: %2</numerusform>
            <numerusform>Opened %1: %n steps; note: %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已保存 %1：%n 步</source>
        <translation>
            <numerusform>Saved %1: %n step</numerusform>
            <numerusform>Saved %1: %n steps</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已导入 %n 步</source>
        <translation>
            <numerusform>%n step imported</numerusform>
            <numerusform>%n steps imported</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已导出 %n 步到 %1</source>
        <translation>
            <numerusform>%n step exported to %1</numerusform>
            <numerusform>%n steps exported to %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1（共 %n 处问题）</source>
        <translation>
            <numerusform>%1 (%n problem in all)</numerusform>
            <numerusform>%1 (%n problems in all)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已从控制器读取 %n 步</source>
        <translation>
            <numerusform>%n step read from the controller</numerusform>
            <numerusform>%n steps read from the controller</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已从控制器读取 %n 步；注意：%1</source>
        <translation>
            <numerusform>%n step read from the controller; note: %1</numerusform>
            <numerusform>%n steps read from the controller; note: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>有 %n 处与控制器不同（已标出）</source>
        <translation>
            <numerusform>%n place differs from the controller (marked)</numerusform>
            <numerusform>%n places differ from the controller (marked)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已写入 %n 个寄存器</source>
        <translation>
            <numerusform>%n register written</numerusform>
            <numerusform>%n registers written</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1
校验未通过 %n 项：%2</source>
        <translation>
            <numerusform>%1
%n item not verified: %2</numerusform>
            <numerusform>%1
%n items not verified: %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::care::RestoreWindow</name>
    <message>
        <source>恢复参数</source>
        <translation>Restore parameters</translation>
    </message>
    <message>
        <source>读取并比较</source>
        <translation>Read and compare</translation>
    </message>
    <message>
        <source>写入勾选项</source>
        <translation>Write ticked</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>备份文件</source>
        <translation>Backup file</translation>
    </message>
    <message>
        <source>只写入勾选的不同项，每项写入后读回校验。设备ID号和波特率默认不勾选：改变它们会切断通信。</source>
        <translation>Only the ticked differences are written, each read back to verify. The device ID and the baud rate are not ticked by default: changing them cuts the line.</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>无法读取控制器：%1</source>
        <translation>Cannot read the controller: %1</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>控制器</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>控制器与文件完全相同，无需写入</source>
        <translation>The controller and the file are identical: nothing to write</translation>
    </message>
    <message>
        <source>正在读取控制器…</source>
        <translation>Reading the controller…</translation>
    </message>
    <message>
        <source>没有勾选要写入的项</source>
        <translation>Nothing ticked to write</translation>
    </message>
    <message>
        <source>没有写入任何寄存器：%1</source>
        <translation>No register written: %1</translation>
    </message>
    <message>
        <source>正在写入…</source>
        <translation>Writing…</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>写入中断</source>
        <translation>Writing stopped</translation>
    </message>
    <message>
        <source>%1：%2
%3</source>
        <translation>%1: %2
%3</translation>
    </message>
    <message>
        <source>已取消。%1</source>
        <translation>Cancelled. %1</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>写入完成。要让控制器保存参数（参数保存00001）吗？</source>
        <translation>Written. Have the controller save its parameters (Save parameters 00001)?</translation>
    </message>
    <message>
        <source>%1
控制器已保存参数</source>
        <translation>%1
The controller has saved its parameters</translation>
    </message>
    <message>
        <source>%1
参数保存失败：%2</source>
        <translation>%1
Saving the parameters failed: %2</translation>
    </message>
    <message>
        <source>%1
正在保存…</source>
        <translation>%1
Saving…</translation>
    </message>
    <message>
        <source>%1
无法重新读取控制器：%2</source>
        <translation>%1
Could not read the controller again: %2</translation>
    </message>
    <message>
        <source>%1
正在重新读取控制器…</source>
        <translation>%1
Reading the controller again…</translation>
    </message>
    <message numerus="yes">
        <source>有 %n 项不同：勾选要写入的项，然后点击“写入勾选项”</source>
        <translation>
            <numerusform>%n item differs: tick what to write, then click “Write ticked”</numerusform>
            <numerusform>%n items differ: tick what to write, then click “Write ticked”</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已写入 %n 项</source>
        <translation>
            <numerusform>%n item written</numerusform>
            <numerusform>%n items written</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已写入 %n 项：%1</source>
        <translation>
            <numerusform>%n item written: %1</numerusform>
            <numerusform>%n items written: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1
校验未通过 %n 项：%2</source>
        <translation>
            <numerusform>%1
%n item not verified: %2</numerusform>
            <numerusform>%1
%n items not verified: %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1
重新读取控制器：%n 项不同</source>
        <translation>
            <numerusform>%1
The controller read again: %n item differs</numerusform>
            <numerusform>%1
The controller read again: %n items differ</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::care::Runner</name>
    <message>
        <source>设备ID号必须在 0 到 255 之间</source>
        <translation>The device ID must be from 0 to 255</translation>
    </message>
</context>
<context>
    <name>k9t::care::ScanWindow</name>
    <message>
        <source>查找控制器</source>
        <translation>Find controller</translation>
    </message>
    <message>
        <source>开始查找</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>使用</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>设备ID号</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>40017 的值</source>
        <translation>Value of 40017</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>到</source>
        <translation>to</translation>
    </message>
    <message>
        <source>每个ID等待（毫秒，另加传输时间）</source>
        <translation>Wait per ID (ms, plus wire time)</translation>
    </message>
    <message>
        <source>设备ID号范围必须在 1 到 247 之间，且起始不大于结束</source>
        <translation>The device ID range must lie within 1 to 247, the first not above the last</translation>
    </message>
    <message>
        <source>等待时间必须在 0 到 60000 毫秒之间</source>
        <translation>The wait must be from 0 to 60000 ms</translation>
    </message>
    <message>
        <source>（拒绝读取）</source>
        <translation>(read refused)</translation>
    </message>
    <message>
        <source>查找中断：%1。%2</source>
        <translation>Search stopped: %1. %2</translation>
    </message>
    <message>
        <source>已取消。%1</source>
        <translation>Cancelled. %1</translation>
    </message>
    <message>
        <source>没有找到控制器：请检查接线，或加大等待时间再试</source>
        <translation>No controller found: check the wiring, or try again with a longer wait</translation>
    </message>
    <message>
        <source>%1：选中一行后点击“使用”即可连接</source>
        <translation>%1. Select a row and click “Use” to connect</translation>
    </message>
    <message>
        <source>正在查找…</source>
        <translation>Searching…</translation>
    </message>
    <message>
        <source>全部常用波特率（先试 %1）</source>
        <translation>All usual baud rates (%1 first)</translation>
    </message>
    <message>
        <source>查找全部（找到第一个控制器后继续查找）</source>
        <translation>Find all (go on after the first controller)</translation>
    </message>
    <message>
        <source>用选中的设备ID号和波特率连接主界面；查找中点击则先停止查找</source>
        <translation>Connects the main screen with the chosen device ID and baud rate; during a search it stops the search first</translation>
    </message>
    <message>
        <source>找到控制器：ID %1，%2 波特，查找已停止（用时 %3）。点击“使用”即可连接</source>
        <translation>Found a controller: ID %1, %2 baud; the search stopped (took %3). Click “Use” to connect</translation>
    </message>
    <message>
        <source>正在停止查找，然后连接 ID %1（%2 波特）…</source>
        <translation>Stopping the search, then connecting to ID %1 (%2 baud)…</translation>
    </message>
    <message numerus="yes">
        <source>找到 %n 个控制器</source>
        <translation>
            <numerusform>%n controller found</numerusform>
            <numerusform>%n controllers found</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>k9t::modbus</name>
    <message>
        <source>非法功能</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>slave device failure</translation>
    </message>
    <message>
        <source>已接受，正在执行</source>
        <translation>acknowledged, in progress</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>slave device busy</translation>
    </message>
    <message>
        <source>存储奇偶校验错误</source>
        <translation>memory parity error</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备无响应</source>
        <translation>gateway target device failed to respond</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>异常码</source>
        <translation>exception code</translation>
    </message>
</context>
</TS>
