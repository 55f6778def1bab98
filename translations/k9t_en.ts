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
</context>
<context>
    <name>k9t::Captions</name>
    <message>
        <source>步距角</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>驱动器细分</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启动频率</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加减频率</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>螺距</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>机械零点信号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手动速度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>运行距离</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手动方向</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>单次运行到位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正限位信号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>反限位信号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设备ID号</source>
        <translation type="unfinished">Device ID</translation>
    </message>
    <message>
        <source>工程启动信号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程停止（急停）信号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>运行次数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>坐标</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程总步数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启动输入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>运行方向</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>速度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>距离</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出开/关</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本步运行完延时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>循环起始步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>循环结束步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>步循环次数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当前步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在运行的步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入1状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入2状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入3状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入4状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入5状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出1状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程循环次数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止输入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出2状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出3状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>往返次数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>波特率</source>
        <translation type="unfinished">Baud rate</translation>
    </message>
    <message>
        <source>0相对/1绝对</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>运行方式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正转启动信号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>反转启动信号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>参数保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程读取</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>参数清零</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程停止（急停）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正转</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>反转</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回数据零</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>单次运行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工程启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回机械零</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>坐标清零</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出1开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出1关</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出2开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出2关</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出3开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输出3关</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上一步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下一步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>参数初始化</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>电机%1%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1（低16位）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1（高16位）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>k9t::CommandLine</name>
    <message>
        <source>K9T 自动换样系统调试工具：一条串口线上两轴步进电机控制器的 Modbus RTU 主站。
不带选项时打开窗口。
scan、backup、compare、restore：控制器维护工具，不开窗口
（k9t-tool scan --help）。</source>
        <translation>K9T sample changer commissioning tool: a Modbus RTU master for the two-axis
stepper-motor controller on one serial line. Without options it opens its window.
scan, backup, compare, restore: the controller care tools, without a window
(k9t-tool scan --help).</translation>
    </message>
    <message>
        <source>显示本帮助，然后退出。</source>
        <translation>Shows this help and exits.</translation>
    </message>
    <message>
        <source>显示版本、Qt 版本和许可证，然后退出。</source>
        <translation>Shows the version, the Qt version and the licence, and exits.</translation>
    </message>
    <message>
        <source>程序所用的语言：zh 中文，en 英文。不给出时，命令行按 LC_ALL、LC_MESSAGES、LANG 中最先设置的一个决定，窗口用上次选定的语言。</source>
        <translation>The language the program speaks: zh Chinese, en English. Without it the command line follows the first of LC_ALL, LC_MESSAGES and LANG that is set, the window the language chosen last.</translation>
    </message>
    <message>
        <source>请运行“%1 --help”查看用法。</source>
        <translation>Try &apos;%1 --help&apos;.</translation>
    </message>
    <message>
        <source>--lang 取 zh 或 en</source>
        <translation>--lang takes zh or en</translation>
    </message>
    <message>
        <source>用法：%1 [选项]</source>
        <translation>Usage: %1 [options]</translation>
    </message>
    <message>
        <source>--%1 属于某个命令：%2 scan|backup|compare|restore --%1 ...</source>
        <translation>--%1 belongs to a command: %2 scan|backup|compare|restore --%1 ...</translation>
    </message>
    <message>
        <source>未知命令“%1”</source>
        <translation>unknown command &quot;%1&quot;</translation>
    </message>
    <message>
        <source>k9t-tool: 无法打开窗口：没有可用的图形显示（DISPLAY 未设置或无法连接）。不需要窗口的命令见 k9t-tool --help。</source>
        <translation>k9t-tool: cannot open the window: no graphical display is available (DISPLAY is not set or cannot be reached). For the commands that need no window, see k9t-tool --help.</translation>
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
        <source>备份完成：%1 个寄存器、%2 步工程已写入“%3”</source>
        <translation>Backup done: %1 registers and %2 project steps written to &quot;%3&quot;</translation>
    </message>
    <message>
        <source>正在读取控制器…</source>
        <translation>Reading the controller…</translation>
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
</context>
<context>
    <name>k9t::care::Cli</name>
    <message>
        <source>用法：k9t-tool scan    --port P [--ids 1-247] [--baud 9600,19200,...] [--wait MS]
      k9t-tool backup  --port P --id N [--baud B] 文件
      k9t-tool compare --port P --id N [--baud B] 文件
      k9t-tool compare 文件1 文件2
      k9t-tool restore --port P --id N [--baud B] 文件 [--save] [--link-settings]
--port 的写法与串口号输入框相同：端口号（见 K9T_PORT_&lt;n&gt;）或设备路径。
--baud：主界面波特率框中的一种，见下面的列表。
scan 依次用每种常用波特率（9600 19200 38400 57600 115200）探测，用 --baud
可以指定其中几种；--wait 是每次探测在传输时间之外多等的时间（默认 100 毫秒）。
restore 写入不同的寄存器，逐个读回校验，加 --save 则让控制器保存参数；
设备ID号和波特率只在加 --link-settings 时写入。
--lang zh|en：输出所用的语言（默认按 LC_ALL、LC_MESSAGES、LANG 中最先设置的一个）。
可用的波特率：%1
</source>
        <translation>usage: k9t-tool scan    --port P [--ids 1-247] [--baud 9600,19200,...] [--wait MS]
       k9t-tool backup  --port P --id N [--baud B] FILE
       k9t-tool compare --port P --id N [--baud B] FILE
       k9t-tool compare FILE1 FILE2
       k9t-tool restore --port P --id N [--baud B] FILE [--save] [--link-settings]
--port takes what the port box takes: a number (see K9T_PORT_&lt;n&gt;) or a device path.
--baud: one of the baud rates of the main screen&apos;s box, listed below.
scan probes at each usual baud rate (9600 19200 38400 57600 115200) unless --baud
names some; --wait adds to the wire time of each probe (default 100 ms).
restore writes the differing registers, reads each back, and with --save has the
controller store them; the device ID and baud rate only with --link-settings.
--lang zh|en: the language of what the tool says (default: the first of LC_ALL,
LC_MESSAGES and LANG that is set).
baud rates: %1
</translation>
    </message>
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
        <source>--port 应为 0 到 255 之间的端口号或串口设备</source>
        <translation>--port takes a port number from 0 to 255 or a serial device</translation>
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
        <source>--baud 取以逗号分隔的波特率，每个都必须是以下之一：%1</source>
        <translation>--baud takes baud rates separated by commas, each one of %1</translation>
    </message>
    <message>
        <source>--wait 取毫秒数，0 到 60000</source>
        <translation>--wait takes milliseconds, 0 to 60000</translation>
    </message>
    <message>
        <source>ID %1 波特率 %2</source>
        <translation>id %1 baud %2</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>scan</translation>
    </message>
    <message>
        <source>没有控制器应答</source>
        <translation>no controller answered</translation>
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
        <source>%1 个寄存器和 %2 步工程已写入 %3</source>
        <translation>%1 registers and %2 steps written to %3</translation>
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
        <source>中断前已写入 %1 个寄存器（共 %2 个）</source>
        <translation>%1 of %2 registers written before it stopped</translation>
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
        <source>%1 个寄存器已写入并校验</source>
        <translation>%1 registers written and verified</translation>
    </message>
    <message>
        <source>--lang 取 zh 或 en</source>
        <translation>--lang takes zh or en</translation>
    </message>
    <message>
        <source>未知命令“%1”</source>
        <translation>unknown command &apos;%1&apos;</translation>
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
        <translation>With the controller</translation>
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
        <source>另一个文件</source>
        <translation>Other file</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>有 %1 项不同</source>
        <translation>Differences: %1</translation>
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
    <message>
        <source>全部相同（共 %1 项）</source>
        <translation>All identical (%1 items)</translation>
    </message>
    <message>
        <source>共 %1 项，其中 %2 项不同（已标出）</source>
        <translation>%1 items, %2 of them different (highlighted)</translation>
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
        <translation>The controller did not answer (%1)</translation>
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
        <translation>The controller&apos;s total project steps (40026) are %1, more than the maximum %2</translation>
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
        <translation>No answer after the write: the new setting may be in effect already</translation>
    </message>
    <message>
        <source>参数保存00001</source>
        <translation>Save parameters 00001</translation>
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
        <translation>&quot;registers&quot; is not an array</translation>
    </message>
    <message>
        <source>第%1步的“registers”不是数组</source>
        <translation>&quot;registers&quot; of step %1 is not an array</translation>
    </message>
    <message>
        <source>第%2个寄存器没有有效的“number”</source>
        <translation>Register entry %2 has no valid &quot;number&quot;</translation>
    </message>
    <message>
        <source>第%1步的第%2个寄存器没有有效的“number”</source>
        <translation>Register entry %2 of step %1 has no valid &quot;number&quot;</translation>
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
        <translation>&quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1的“%2”</source>
        <translation>%1, &quot;%2&quot;</translation>
    </message>
    <message>
        <source>键“%1”在%2出现了两次：同一个对象中每个键只能出现一次</source>
        <translation>The key &quot;%1&quot; appears twice in %2: a key may appear only once in an object</translation>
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
        <translation>The file is not a parameter backup of this program (&quot;format&quot; should be &quot;%1&quot;)</translation>
    </message>
    <message>
        <source>文件格式版本 %1 不受支持：本程序只读取版本 %2</source>
        <translation>File format version %1 is not supported: this program reads version %2 only</translation>
    </message>
    <message>
        <source>（缺失）</source>
        <translation>(missing)</translation>
    </message>
    <message>
        <source>“steps”不是数组</source>
        <translation>&quot;steps&quot; is not an array</translation>
    </message>
    <message>
        <source>工程步的“step”必须是 1 到 %1 之间的整数</source>
        <translation>A project step&apos;s &quot;step&quot; must be a whole number from 1 to %1</translation>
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
        <translation>File &quot;%1&quot;: %2</translation>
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
        <source>有 %1 项不同：勾选要写入的项，然后点击“写入勾选项”</source>
        <translation>Differences: %1. Tick what to write, then click &quot;Write ticked&quot;</translation>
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
        <source>已写入 %1 项</source>
        <translation>Written: %1</translation>
    </message>
    <message>
        <source>已写入 %1 项：%2</source>
        <translation>Written: %1: %2</translation>
    </message>
    <message>
        <source>%1
校验未通过 %2 项：%3</source>
        <translation>%1
Not verified: %2: %3</translation>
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
        <translation>Note</translation>
    </message>
    <message>
        <source>写入完成。要让控制器保存参数（参数保存00001）吗？</source>
        <translation>Writing done. Have the controller save its parameters (Save parameters 00001)?</translation>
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
        <source>全部常用波特率</source>
        <translation>All usual baud rates</translation>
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
        <source>找到 %1 个控制器</source>
        <translation>Controllers found: %1</translation>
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
        <translation>%1. Select a row and click &quot;Use&quot; to connect</translation>
    </message>
    <message>
        <source>正在查找…</source>
        <translation>Searching…</translation>
    </message>
</context>
</TS>
