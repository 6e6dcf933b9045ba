<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>HelpViewer</name>
    <message>
        <location filename="../../src/gui/helpviewer.cpp" line="128"/>
        <location filename="../../src/gui/helpviewer.cpp" line="147"/>
        <source>Korvanta Help</source>
        <translation>Korvanta Help</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <location filename="../../src/gui/translations.cpp" line="15"/>
        <source>中文</source>
        <extracomment>The name of this translation&apos;s language, in that language (&quot;English&quot;, &quot;Deutsch&quot;).</extracomment>
        <translation>English</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <location filename="../../src/gui/qtprompts.cpp" line="21"/>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <location filename="../../src/gui/qtprompts.cpp" line="25"/>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <location filename="../../src/gui/qtprompts.cpp" line="29"/>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>TDebugFm</name>
    <message>
        <location filename="../../src/shell/debugform.cpp" line="8"/>
        <source>DEBUG Vector</source>
        <translation>Debug Vector</translation>
    </message>
    <message>
        <location filename="../../src/shell/debugform.cpp" line="9"/>
        <source>GOTO 0x</source>
        <translation>GOTO 0x</translation>
    </message>
    <message>
        <location filename="../../src/shell/debugform.cpp" line="10"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../src/shell/debugform.cpp" line="11"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../src/shell/debugform.cpp" line="12"/>
        <source>Help</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>TEditCodeFm</name>
    <message>
        <location filename="../../src/shell/startup.cpp" line="206"/>
        <source>Address</source>
        <comment>ROMGrid</comment>
        <translation>Address</translation>
    </message>
    <message>
        <location filename="../../src/shell/startup.cpp" line="207"/>
        <source>Code</source>
        <comment>ROMGrid</comment>
        <translation>Code</translation>
    </message>
    <message>
        <location filename="../../src/shell/startup.cpp" line="208"/>
        <source>Address</source>
        <comment>EEPROMGrid</comment>
        <translation>Address</translation>
    </message>
    <message>
        <location filename="../../src/shell/startup.cpp" line="209"/>
        <source>Data</source>
        <comment>EEPROMGrid</comment>
        <translation>Data</translation>
    </message>
    <message>
        <location filename="../../src/shell/codeeditor.cpp" line="11"/>
        <source>代码编辑</source>
        <translation>Code Editor</translation>
    </message>
    <message>
        <location filename="../../src/shell/codeeditor.cpp" line="12"/>
        <source>ROM</source>
        <translation>ROM</translation>
    </message>
    <message>
        <location filename="../../src/shell/codeeditor.cpp" line="13"/>
        <source>EEPROM</source>
        <translation>EEPROM</translation>
    </message>
    <message>
        <location filename="../../src/shell/codeeditor.cpp" line="14"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../src/shell/codeeditor.cpp" line="15"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../src/shell/codeeditor.cpp" line="16"/>
        <source>Help</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>TEditFm</name>
    <message>
        <location filename="../../src/shell/chipeditor.cpp" line="9"/>
        <source>芯片编辑</source>
        <translation>Chip List Editor</translation>
    </message>
    <message>
        <location filename="../../src/shell/chipeditor.cpp" line="10"/>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <location filename="../../src/shell/chipeditor.cpp" line="11"/>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <location filename="../../src/shell/chipeditor.cpp" line="33"/>
        <source>Chip</source>
        <translation>Chip</translation>
    </message>
    <message>
        <location filename="../../src/shell/chipeditor.cpp" line="34"/>
        <source>Included</source>
        <translation>Included</translation>
    </message>
</context>
<context>
    <name>TEraseFm</name>
    <message>
        <location filename="../../src/shell/eraser.cpp" line="4"/>
        <location filename="../../src/shell/eraser.cpp" line="5"/>
        <source>擦除</source>
        <translation>Erase</translation>
    </message>
    <message>
        <location filename="../../src/shell/eraser.cpp" line="5"/>
        <source>查空</source>
        <translation>Blank Check</translation>
    </message>
    <message>
        <location filename="../../src/shell/eraser.cpp" line="6"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../src/shell/eraser.cpp" line="7"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../src/shell/eraser.cpp" line="8"/>
        <source>Help</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>TFlyForm</name>
    <message>
        <location filename="../../src/shell/flywindow.cpp" line="7"/>
        <source>编程</source>
        <translation>Program</translation>
    </message>
    <message>
        <location filename="../../src/shell/flywindow.cpp" line="7"/>
        <source>Program chip</source>
        <translation>Program chip</translation>
    </message>
    <message>
        <location filename="../../src/shell/flywindow.cpp" line="8"/>
        <source>校验</source>
        <translation>Verify</translation>
    </message>
    <message>
        <location filename="../../src/shell/flywindow.cpp" line="8"/>
        <source>Verify chip</source>
        <translation>Verify chip</translation>
    </message>
</context>
<context>
    <name>TFuseEditFM</name>
    <message>
        <location filename="../../src/shell/fuseedit.cpp" line="9"/>
        <source>FUSE Edit</source>
        <translation>FUSE Edit</translation>
    </message>
    <message>
        <location filename="../../src/shell/fuseedit.cpp" line="17"/>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <location filename="../../src/shell/fuseedit.cpp" line="18"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../src/shell/fuseedit.cpp" line="19"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../src/shell/fuseedit.cpp" line="20"/>
        <source>默认值(Default)</source>
        <translation>Default</translation>
    </message>
    <message>
        <location filename="../../src/shell/fuseedit.cpp" line="21"/>
        <source>Help</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>TFuseValFm</name>
    <message>
        <location filename="../../src/shell/fusesee.cpp" line="9"/>
        <source>Fuse 1</source>
        <translation>Fuse 1</translation>
    </message>
    <message>
        <location filename="../../src/shell/fusesee.cpp" line="10"/>
        <source>Fuse 2</source>
        <translation>Fuse 2</translation>
    </message>
    <message>
        <location filename="../../src/shell/fusesee.cpp" line="11"/>
        <source>Fuse 3</source>
        <translation>Fuse 3</translation>
    </message>
    <message>
        <location filename="../../src/shell/fusesee.cpp" line="12"/>
        <source>Fuse 4</source>
        <translation>Fuse 4</translation>
    </message>
    <message>
        <location filename="../../src/shell/fusesee.cpp" line="13"/>
        <source>Fuse 5</source>
        <translation>Fuse 5</translation>
    </message>
    <message>
        <location filename="../../src/shell/fusesee.cpp" line="14"/>
        <source>Fuse 6</source>
        <translation>Fuse 6</translation>
    </message>
    <message>
        <location filename="../../src/shell/fusesee.cpp" line="15"/>
        <source>Fuse 7</source>
        <translation>Fuse 7</translation>
    </message>
    <message>
        <location filename="../../src/shell/fusesee.cpp" line="20"/>
        <location filename="../../src/shell/fusesee.cpp" line="33"/>
        <source>Fuse Value(s)</source>
        <translation>Fuse Value(s)</translation>
    </message>
    <message>
        <location filename="../../src/shell/fusesee.cpp" line="28"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../src/shell/fusesee.cpp" line="29"/>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <location filename="../../src/shell/fusesee.cpp" line="33"/>
        <source>CAL Value(s)</source>
        <translation>CAL Value(s)</translation>
    </message>
    <message>
        <location filename="../../src/shell/fusesee.cpp" line="34"/>
        <source>CAL 1</source>
        <translation>CAL 1</translation>
    </message>
    <message>
        <location filename="../../src/shell/fusesee.cpp" line="35"/>
        <source>CAL 2</source>
        <translation>CAL 2</translation>
    </message>
</context>
<context>
    <name>TOscCalFm</name>
    <message>
        <location filename="../../src/shell/oscal.cpp" line="11"/>
        <source>内部时钟校正</source>
        <translation>Oscillator Calibration</translation>
    </message>
    <message>
        <location filename="../../src/shell/oscal.cpp" line="12"/>
        <source>OSCAL Value</source>
        <translation>OSCAL Value</translation>
    </message>
    <message>
        <location filename="../../src/shell/oscal.cpp" line="13"/>
        <source>Bandgap</source>
        <translation>Bandgap</translation>
    </message>
    <message>
        <location filename="../../src/shell/oscal.cpp" line="14"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../src/shell/oscal.cpp" line="15"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../src/shell/oscal.cpp" line="16"/>
        <source>&amp;Read</source>
        <translation>&amp;Read</translation>
    </message>
    <message>
        <location filename="../../src/shell/oscal.cpp" line="16"/>
        <source>Read chip</source>
        <translation>Read chip</translation>
    </message>
    <message>
        <location filename="../../src/shell/oscal.cpp" line="17"/>
        <source>Help</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>TPortFm</name>
    <message>
        <location filename="../../src/shell/tportfm.cpp" line="4"/>
        <source>改变连接端口</source>
        <translation>Change Port</translation>
    </message>
    <message>
        <location filename="../../src/shell/tportfm.cpp" line="5"/>
        <source>输入串口编号</source>
        <translation>Port number</translation>
    </message>
    <message>
        <location filename="../../src/shell/tportfm.cpp" line="6"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../src/shell/tportfm.cpp" line="7"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TProjFm</name>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="30"/>
        <source>文件</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="31"/>
        <location filename="../../src/shell/commandtable.cpp" line="111"/>
        <source>载入</source>
        <translation>Load</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="32"/>
        <location filename="../../src/shell/commandtable.cpp" line="114"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="33"/>
        <location filename="../../src/shell/commandtable.cpp" line="112"/>
        <source>合并</source>
        <translation>Merge</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="34"/>
        <location filename="../../src/shell/commandtable.cpp" line="113"/>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="35"/>
        <source>清除</source>
        <translation>&amp;Clear</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="37"/>
        <source>选择编程器硬件</source>
        <translation>Programmer &amp;Hardware</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="39"/>
        <source>Reset Polarity</source>
        <translation>Reset Polarity</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="40"/>
        <source>&amp;Positive</source>
        <translation>&amp;Positive</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="41"/>
        <source>&amp;Negative</source>
        <translation>&amp;Negative</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="42"/>
        <source>选择端口</source>
        <translation>Select &amp;Port</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="43"/>
        <source>关闭串口</source>
        <translation>Turn Serial &amp;Off</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="45"/>
        <source>最近使用的文件</source>
        <translation>&amp;Recent Files</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="50"/>
        <source>MPLA&amp;B®</source>
        <translation>MPLA&amp;B®</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="51"/>
        <source>开始</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="52"/>
        <source>自动</source>
        <translation>&amp;Automatic</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="53"/>
        <source>按照指定的路径执行</source>
        <translation>Set &amp;Path</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="55"/>
        <source>退出</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="56"/>
        <source>Dev List</source>
        <translation>Dev List</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="58"/>
        <source>编程</source>
        <comment>Programmer1</comment>
        <translation>&amp;Programmer</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="59"/>
        <location filename="../../src/shell/commandtable.cpp" line="115"/>
        <source>编程</source>
        <translation>Program</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="60"/>
        <location filename="../../src/shell/commandtable.cpp" line="118"/>
        <source>读出</source>
        <translation>Read</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="61"/>
        <location filename="../../src/shell/commandtable.cpp" line="116"/>
        <source>校验</source>
        <translation>Verify</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="62"/>
        <location filename="../../src/shell/commandtable.cpp" line="119"/>
        <source>清空</source>
        <translation>Blank</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="63"/>
        <location filename="../../src/shell/commandtable.cpp" line="117"/>
        <source>时钟校正</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="65"/>
        <source>&amp;Debug Vector</source>
        <translation>&amp;Debug Vector</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="66"/>
        <source>&amp;读(Read)</source>
        <translation>&amp;Read</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="67"/>
        <source>&amp;写(Write)</source>
        <translation>&amp;Write</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="69"/>
        <source>复位编程器</source>
        <translation>&amp;Reset Programmer</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="71"/>
        <source>设置</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="72"/>
        <source>编辑16进制文件</source>
        <translation>Edit &amp;HEX File</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="73"/>
        <source>编辑器件列表</source>
        <translation>Edit &amp;Device List</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="74"/>
        <source>&amp;Fuse Value</source>
        <translation>&amp;Fuse Value</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="75"/>
        <source>Calibration &amp;Word(s)</source>
        <translation>Calibration &amp;Word(s)</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="76"/>
        <source>读芯片信息</source>
        <translation>Read Chip &amp;Information</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="77"/>
        <source>忽略空白检查</source>
        <translation>Ignore &amp;Blank Check</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="78"/>
        <source>Read &amp;Twice and Compare</source>
        <translation>Read &amp;Twice and Compare</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="79"/>
        <source>Fl&amp;y Window</source>
        <translation>Fl&amp;y Window</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="80"/>
        <source>自动更新文件</source>
        <translation>Auto-&amp;Update Files</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="81"/>
        <source>ICSP模式</source>
        <translation>I&amp;CSP Mode</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="82"/>
        <source>自动编程</source>
        <translation>&amp;Automatic Programming</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="83"/>
        <source>Cal Program &amp;Options</source>
        <translation>Cal Program &amp;Options</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="84"/>
        <source>&amp;Message Prompt</source>
        <translation>&amp;Message Prompt</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="85"/>
        <source>Insert &amp;Original Into File</source>
        <translation>Insert &amp;Original Into File</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="86"/>
        <source>&amp;Use File</source>
        <translation>&amp;Use File</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="87"/>
        <source>EEPROM Override</source>
        <translation>EEPROM Override</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="90"/>
        <source>语言</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="91"/>
        <source>跟随系统</source>
        <translation>From the &amp;System</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="93"/>
        <source>查看</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="94"/>
        <source>跟踪窗口</source>
        <translation>&amp;Trace Pane</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="96"/>
        <source>帮助</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="97"/>
        <source>帮助内容</source>
        <translation>&amp;Contents</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="98"/>
        <source>关于本软件</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="99"/>
        <source>协议</source>
        <translation>&amp;Protocol</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="111"/>
        <source>Load a file</source>
        <translation>Load a file</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="112"/>
        <source>Merge HEX files</source>
        <translation>Merge HEX files</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="113"/>
        <source>Reload HEX Files</source>
        <translation>Reload HEX Files</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="114"/>
        <source>Save a file</source>
        <translation>Save a file</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="115"/>
        <source>Program chip</source>
        <translation>Program chip</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="116"/>
        <source>Verify chip</source>
        <translation>Verify chip</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="117"/>
        <source>Set/Read OSCAL</source>
        <translation>Set/Read OSCAL</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="118"/>
        <source>Read chip</source>
        <translation>Read chip</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="119"/>
        <source>Blank test chip</source>
        <translation>Blank test chip</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="120"/>
        <source>配置位</source>
        <translation>Fuses</translation>
    </message>
    <message>
        <location filename="../../src/shell/commandtable.cpp" line="121"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../src/shell/tprojfm.cpp" line="175"/>
        <location filename="../../src/shell/tprojfm.cpp" line="176"/>
        <source>芯片选择</source>
        <translation>Chip Selection</translation>
    </message>
    <message>
        <location filename="../../src/shell/portcommands.cpp" line="30"/>
        <location filename="../../src/shell/tprojfm.cpp" line="177"/>
        <source>COM x</source>
        <translation>COM x</translation>
    </message>
    <message>
        <location filename="../../src/shell/tprojfm.cpp" line="177"/>
        <source>Double click to change port</source>
        <translation>Double click to change port</translation>
    </message>
    <message>
        <location filename="../../src/shell/tprojfm.cpp" line="178"/>
        <source>Serial counter disabled</source>
        <translation>Serial counter disabled</translation>
    </message>
    <message>
        <location filename="../../src/shell/tprojfm.cpp" line="179"/>
        <source>端口被关闭</source>
        <translation>Port is closed</translation>
    </message>
    <message>
        <location filename="../../src/shell/codeview.cpp" line="18"/>
        <location filename="../../src/shell/tprojfm.cpp" line="181"/>
        <source>Double click to edit</source>
        <translation>Double click to edit</translation>
    </message>
    <message>
        <location filename="../../src/shell/tprojfm.cpp" line="187"/>
        <source>Hex Files|*.hex|Object Files|*.obj|All Files|*.*</source>
        <translation>Hex Files|*.hex|Object Files|*.obj|All Files|*.*</translation>
    </message>
    <message>
        <location filename="../../src/shell/tprojfm.cpp" line="190"/>
        <source>Save HEX File</source>
        <translation>Save HEX File</translation>
    </message>
    <message>
        <location filename="../../src/shell/tprojfm.cpp" line="193"/>
        <source>Set MPLAB Path</source>
        <translation>Set MPLAB Path</translation>
    </message>
    <message>
        <location filename="../../src/shell/portcommands.cpp" line="97"/>
        <location filename="../../src/shell/portcommands.cpp" line="126"/>
        <location filename="../../src/shell/portcommands.cpp" line="137"/>
        <source>Turn Serial &amp;On</source>
        <translation>Turn Serial &amp;On</translation>
    </message>
    <message>
        <location filename="../../src/shell/portcommands.cpp" line="113"/>
        <location filename="../../src/shell/portcommands.cpp" line="132"/>
        <source>Turn Serial &amp;Off</source>
        <translation>Turn Serial &amp;Off</translation>
    </message>
    <message>
        <location filename="../../src/shell/operations.cpp" line="231"/>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <location filename="../../src/shell/operations.cpp" line="66"/>
        <source>ICSP</source>
        <translation>ICSP</translation>
    </message>
    <message>
        <location filename="../../src/shell/loading.cpp" line="38"/>
        <source>Merge HEX File</source>
        <translation>Merge HEX File</translation>
    </message>
    <message>
        <location filename="../../src/shell/loading.cpp" line="38"/>
        <source>Open HEX File</source>
        <translation>Open HEX File</translation>
    </message>
</context>
<context>
    <name>TracePane</name>
    <message>
        <location filename="../../src/gui/tracepane.cpp" line="99"/>
        <source>跟踪记录</source>
        <translation>Trace</translation>
    </message>
    <message>
        <location filename="../../src/gui/tracepane.cpp" line="101"/>
        <source>线路上的字节</source>
        <translation>&amp;Bytes on the line</translation>
    </message>
    <message>
        <location filename="../../src/gui/tracepane.cpp" line="102"/>
        <source>复制</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <location filename="../../src/gui/tracepane.cpp" line="103"/>
        <source>保存...</source>
        <translation>&amp;Save...</translation>
    </message>
    <message>
        <location filename="../../src/gui/tracepane.cpp" line="104"/>
        <source>清空</source>
        <translation>C&amp;lear</translation>
    </message>
    <message>
        <location filename="../../src/gui/tracepane.cpp" line="166"/>
        <source>保存跟踪记录</source>
        <translation>Save Trace</translation>
    </message>
    <message>
        <location filename="../../src/gui/tracepane.cpp" line="167"/>
        <source>文本文件|*.txt|所有文件|*</source>
        <translation>Text Files|*.txt|All Files|*</translation>
    </message>
</context>
</TS>
